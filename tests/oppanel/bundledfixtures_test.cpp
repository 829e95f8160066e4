// The bundled fixtures of the local server, shown on the whole road as the
// sample host's demo shows them: what they name is there, and what they say
// fits.

#include "dialogtiptest.h"

#include "oppanel/tessaromgr.h"
#include "oppanel/widgets/koperationpaneldlg.h"
#include "oppanel/widgets/koperationtextlink.h"
#include "support/eventloop.h"

#include "vmolite/widgets/kliteclickablelabel.h"

#include <QApplication>

using namespace testsupport;

namespace {

class BundledFixtures : public DialogTipTest
{
protected:
    void SetUp() override
    {
        DialogTipTest::SetUp();
        m_server.setFixturesFolder(QStringLiteral(NORVANE_DEVSERVER_FIXTURES_DIR));
    }

    void show(const QString& code, int type)
    {
        oppanel::TipInfo info = m_answers.tip(code, type);
        info.parent = m_host.get();
        info.modal = false;
        oppanel::TessaroMgr::instance()->showTip(info);
    }

    TipAnswers m_answers;
};

TEST_F(BundledFixtures, TheDialogHasTheTitleIconItNames)
{
    show(QStringLiteral("AMBRDLG001"), oppanel::TipTypeDialog);
    oppanel::KOperationPanelDlg* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<oppanel::KOperationPanelDlg*>(widget); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    }));
    EXPECT_FALSE(dialog->config().winTitleIcon.isEmpty());
    EXPECT_FALSE(dialog->titleIcon().isNull()) << dialog->config().winTitleIcon.toStdString();
}

TEST_F(BundledFixtures, TextLinksShowTheirWholeLabels)
{
    for (const char* code : {"AMBRTXL001", "AMBRTNT001"}) {
        SCOPED_TRACE(code);
        show(QLatin1String(code), oppanel::TipTypeTextLink);
        KOperationTextLink* link = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (KOperationTextLink* found : m_host->findChildren<KOperationTextLink*>()) {
                if (found->isVisible())
                    link = found;
            }
            return link != nullptr;
        }));
        const QList<KLiteClickableLabel*> labels = link->findChildren<KLiteClickableLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        for (KLiteClickableLabel* label : labels)
            EXPECT_EQ(label->displayedText(), label->text()) << "cut: " << label->text().toStdString();
        delete link;
    }
}

} // namespace
