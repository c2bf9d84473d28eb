#include "app/ViewerApp.h"
#include "platform/sys/privatefiles.h"

// The one application object, for the life of the process.
CViewerApp theApp;

int main(int argc, char** argv)
{
    // The viewer deciphers names: no core file, and no preview left behind by a killed run.
    pvsys::disableCoreDumps();
    pvsys::removeStalePrivateTempFiles();
    return AfxWinMain(argc, argv);
}
