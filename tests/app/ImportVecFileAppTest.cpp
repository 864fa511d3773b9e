// Import Vector File in the whole program: the menu command adds the file, and the property
// panel shows the vector-file page for it.

#include "app/DlgImportVector.h"
#include "app/MainFrame.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "core/ShellLink.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "properties/DlgEntProp.h"
#include "properties/DlgPropVectorFile.h"
#include "tests/support/AppTest.h"

#include <QApplication>

namespace {

class ImportVecFileAppTest : public AppTest
{
};

TEST_F(ImportVecFileAppTest, MenuCommandImportsAndThePanelShowsTheVectorPage)
{
    CTolvexApp* app = NewApp();
    ASSERT_TRUE(app->InitInstance());
    QApplication::processEvents();
    ASSERT_TRUE(workDir.writeFile("part.svg", "<svg width='20mm' height='10mm' viewBox='0 0 20 10'>"
                                              "<rect width='20' height='10'/></svg>"));
    const QString path = workDir.filePath("part.svg");
    ExpectModal<CDlgImportVector>([path](CDlgImportVector& d) {
        d.SetFileName(path);
        d.accept();
    });
    gf_PostCommand(32807);   // File > Import Vector File (Ctrl+B)
    QApplication::processEvents();
    ExpectUiScriptsUsed();

    CFennix* dm = gf_GetFennix();
    ASSERT_NE(dm, nullptr);
    ASSERT_EQ(dm->GetChildCnt(), 1);
    CEntity* e = dm->GetChildHead();
    ASSERT_EQ(e->GetType(), ENT_VECTORFILE);
    EXPECT_TRUE(e->IsPicked());
    EXPECT_NEAR(e->GetBox().Width(), 20.0, 1e-9);

    auto* panel = dynamic_cast<CDlgEntProp*>(app->GetMainFrame()->GetObjectPropertyBar()->GetPanel());
    ASSERT_NE(panel, nullptr);
    bool found = false;
    for (const auto& page : panel->GetPages())
        if (auto* v = dynamic_cast<CDlgPropVectorFile*>(page.get())) {
            found = true;
            EXPECT_FALSE(v->isHidden());
            EXPECT_EQ(v->GetDlgItemText(CDlgPropVectorFile::IDC_FILENAME), QFileInfo(path).absoluteFilePath());
        }
    EXPECT_TRUE(found);
}

} // namespace
