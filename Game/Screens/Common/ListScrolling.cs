namespace Game.Screens
{
    // The scrolled lists' motion, one step a frame: a fling (velocity, tenths of a pixel) slows
    // by a tenth, a quarter while past either end, where it stops half a viewport beyond; the
    // shown position then eases toward the scroll target in sixteenths. The popup menu and the
    // area menu move their lists with it.
    public static class ListScrolling
    {
        public static void Step(ref int velocity, ref int scrollPos, ref int scroll, ref int springAcc, int maxScroll, int viewport)
        {
            if (velocity != 0)
            {
                if (scrollPos < 0 || scrollPos > maxScroll)
                {
                    velocity -= velocity / 4;
                    scrollPos += velocity / 20;
                    if (velocity / 10 <= 1)
                        velocity = 0;
                }
                if (scrollPos < 0 && scrollPos < -viewport / 2)
                {
                    scrollPos = -viewport / 2;
                    scroll = 0;
                    velocity = 0;
                }
                if (scrollPos > maxScroll && scrollPos > maxScroll + viewport / 2)
                {
                    scrollPos = maxScroll + viewport / 2;
                    scroll = maxScroll;
                    velocity = 0;
                }
                if (scrollPos >= 0 && scrollPos <= maxScroll)
                    scrollPos += velocity / 10;
                scroll = scrollPos;
                velocity -= velocity / 10;
                if (velocity / 10 == 0)
                    velocity = 0;
            }
            else
            {
                if (scrollPos < 0)
                    scroll = 0;
                if (scrollPos > maxScroll)
                    scroll = maxScroll;
            }
            if (scrollPos != scroll)
            {
                springAcc += (scroll - scrollPos) * 4;
                scrollPos += springAcc >> 4;
                springAcc &= 15;
            }
        }
    }
}
