using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // One answer of the server's question (-77): sends the question's id, its kind and the
    // answer's index back as -77.
    public class QuestionAnswerAction : CommandAction
    {
        public readonly int questionId;
        public readonly sbyte questionKind;
        public readonly int option;

        public QuestionAnswerAction(int questionId, sbyte questionKind, int option)
        {
            this.questionId = questionId;
            this.questionKind = questionKind;
            this.option = option;
        }

        public override void Run()
        {
            GameScreen.Lists.SendCmdM77(questionId, questionKind, option);
        }
    }
}
