using System;
using System.Collections.Generic;

namespace MirelTests
{
    // Targets of the default-constructor tests.
    public class DefaultConstructed
    {
        public int value;

        public DefaultConstructed()
        {
            value = 7;
        }

        public DefaultConstructed(int value)
        {
            this.value = value;
        }
    }

    public class ParameterOnlyConstructed
    {
        public int value;

        public ParameterOnlyConstructed(int value)
        {
            this.value = value;
        }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor()
        {
            throw new NotSupportedException("raised by a constructor");
        }
    }

    public class ListHolder
    {
        public List<int> numbers;
        public int[] plain;
    }
}
