#include "app/ViewerApp.h"
#include "platform/sys/privatefiles.h"
#include "platform/win/sessionwins.h"

// The one application object, for the life of the process.
CViewerApp theApp;

int main(int argc, char** argv)
{
    // The viewer deciphers names: no core file, no preview left behind by a killed run, and no
    // window title (its notes windows name people) in the session's window list.
    pvsys::disableCoreDumps();
    pvwin::KeepWindowTitlesPrivate();
    pvsys::removeStalePrivateTempFiles();
    return AfxWinMain(argc, argv);
}
