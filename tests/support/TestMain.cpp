#include "platform/fennix/config/PathService.h"
#include "platform/ui/UiScript.h"
#include "tests/support/SocketRoom.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Dates come out the same on every machine; a zone named here is also read once, where the
    // machine's own is looked up again at each local time.
    qputenv("TZ", "UTC");
    ::tzset();
    QApplication app(argc, argv);
    // No test may hang on a modal loop or a message box, fixture or not.
    CUiScript::SetActive(true);
    // What the program keeps for every program of the user stays out of the machine's folders,
    // for tests outside a work folder too.
    QTemporaryDir userState(QDir::tempPath() + QStringLiteral("/tolvex-user-state-XXXXXX"));
    gf_SetUserStateFolder(userState.path());
    // The command channel's socket needs a runtime folder with room for its path.
    std::unique_ptr<QTemporaryDir> shortRuntime;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (const QString withRoom = RuntimeFolderWithRoom(runtime, shortRuntime); withRoom != runtime)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(withRoom));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
