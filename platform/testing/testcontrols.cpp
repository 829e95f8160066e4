/*
 * Brings the separate areas back to their defaults by calling each one's own reset, then empties
 * the log and event captures. No lock spans the calls, so threads still running may see some areas
 * reset and others not. A new area needs its reset added here, or its state carries over into the
 * next test.
 */
#include "testing/testcontrols.h"

#include "testing/accounttesting.h"
#include "testing/clocktesting.h"
#include "testing/cloudsvrtesting.h"
#include "testing/deviceinfotesting.h"
#include "testing/dialogtesting.h"
#include "testing/editiontesting.h"
#include "testing/eventcapturestore.h"
#include "testing/facadetesting.h"
#include "testing/hosttesting.h"
#include "testing/jscoretesting.h"
#include "testing/logcapturestore.h"
#include "testing/loginwindowtesting.h"
#include "testing/oletesting.h"
#include "testing/platformstate.h"
#include "testing/plugintesting.h"
#include "testing/processtesting.h"
#include "testing/producttesting.h"
#include "testing/skintesting.h"
#include "testing/solvixtesting.h"
#include "testing/strategytesting.h"
#include "testing/threadtimingtesting.h"
#include "testing/timingtesting.h"
#include "testing/webdialogtesting.h"
#include "testing/widgettesting.h"
#include "testing/wintesting.h"

namespace platform {
namespace testing {

void resetAll()
{
    resetPlatformState();
    resetAccountControls();
    resetLoginWindow();
    resetHostControls();
    resetCloudSvrControls();
    resetSkinControls();
    resetProcessControls();
    resetWinControls();
    resetClock();
    resetDeviceInfo();
    clearEditionValues();
    resetProductControls();
    resetNetworkControls();
    resetTimingControls();
    resetWidgetControls();
    // Does more than restore values: it also unregisters the manager's plug-ins.
    resetPluginControls();
    resetOperationStrategy();
    resetThreadTiming();
    resetJsCore();
    resetOle();
    resetFacadeControls();
    resetDialogControls();
    resetWebDialogControls();
    // The captures are cleared after the resets, so whatever those may have logged is dropped too.
    LogCaptureStore::instance().clear();
    EventCaptureStore::instance().clear();
    EventCaptureStore::instance().setDataCollectionAvailable(true);
}

} // namespace testing
} // namespace platform
