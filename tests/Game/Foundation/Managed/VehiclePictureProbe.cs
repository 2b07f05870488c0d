using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // The arrival vehicle's picture from the controller's shared pictures, then the vehicle drawn
    // in the next repaint (SurfaceCases.Custom) at unit 1.
    public static class VehiclePictureProbe
    {
        // "vehicle W x H" after loading the pictures of resource set `set`.
        public static string Load(int set)
        {
            GameController.ResourceSet = set;
            GameTexts.InitTables();
            ArrivalVehicle.vehicleImage = null;
            GameController.LoadSharedImages();
            GameImage image = ArrivalVehicle.vehicleImage;
            return image == null ? "no vehicle" : "vehicle " + image.width + " x " + image.height;
        }

        // A standing vehicle (no bob) whose bottom centre is at (x, y).
        public static void Stage(int x, int y)
        {
            UiComponent.Unit = 1;
            ArrivalVehicle vehicle = new ArrivalVehicle();
            vehicle.x = x;
            vehicle.y = y;
            vehicle.speed = 0;
            SurfaceCases.Custom = delegate(DrawSurface surface)
            {
                SurfaceCases.Custom = null;
                vehicle.Draw(surface);
            };
        }
    }
}
