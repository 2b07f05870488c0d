using Game.Foundation;

namespace Game.Screens
{
    // One answer of a question box (-77): -77 with the question, its kind and the option.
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
