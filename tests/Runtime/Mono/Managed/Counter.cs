using System;

namespace MirelTests
{
    // Targets of the direct-call tests and the invoke benchmark.
    public class Counter
    {
        public int count;

        public void Increment()
        {
            count++;
        }

        public void Empty()
        {
        }

        public void Throw()
        {
            throw new InvalidOperationException("thrown by Counter.Throw");
        }

        public void CollectAndIncrement()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            count++;
        }

        public static void StaticMethod()
        {
        }

        public void WithParameter(int value)
        {
            count += value;
        }

        public int ReturnsValue()
        {
            return count;
        }
    }
}
