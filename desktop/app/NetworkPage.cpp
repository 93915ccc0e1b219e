// The network page of the main window: the operator tree and "Set", which
// puts the checked operator's network settings on the handheld.

#include <kelvo/jobs/network_job.h>
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CSkinButton.h>

#include <QApplication>
#include <QCursor>

#include "CMainDialog.h"
#include "OperatorCatalogue.h"

namespace kelvo::app {

namespace {}  // namespace

// What the network job shows, shown by the main window. The wait cursor is
// put back however the job ends.
class CMainDialog::NetworkJobUi final : public kelvo::jobs::INetworkJobUi {
public:
    explicit NetworkJobUi(CMainDialog& window) : m_window(window) {}
    ~NetworkJobUi() override { EndWaitCursor(); }
    NetworkJobUi(const NetworkJobUi&) = delete;
    NetworkJobUi& operator=(const NetworkJobUi&) = delete;

    void ShowNoDevice() override { m_window.ShowNoDeviceBox(); }
    void BeginWaitCursor() override {
        if (!m_bWaitCursor) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_bWaitCursor = true;
        }
    }
    void EndWaitCursor() override {
        if (m_bWaitCursor) {
            QApplication::restoreOverrideCursor();
            m_bWaitCursor = false;
        }
    }
    // The window repaints while the agent works, but takes no input.
    void PumpEvents() override {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void ShowOperatorNote() override {
        m_window.ShowMessage(resources::kTextSetCompleteCaption, true,
                             resources::LoadText(resources::kTextTimNoteLine1),
                             resources::LoadText(resources::kTextTimNoteLine2), {},
                             resources::kTextOk, false);
    }
    void ShowCompletion() override {
        m_window.ShowMessage(resources::kTextSetCompleteCaption, false,
                             resources::LoadText(resources::kTextSetCompleteLine), {}, {},
                             resources::kTextOk, false);
    }
    void ShowNoSettings(kelvo::jobs::OperatorChoice choice) override {
        const QString name =
            resources::LoadText(resources::OperatorTextId(choice.country, choice.op));
        m_window.ShowMessage(
            resources::kTextNetworkPageButton, true,
            resources::LoadText(resources::kTextNoSettingsLine).replace(QStringLiteral("%s"), name),
            {}, {}, resources::kTextOk, false);
    }

    void ShowFailure(const kelvo::link::JobOutcome& outcome) override {
        EndWaitCursor();
        m_window.ShowJobFailure(outcome, kelvo::base::JobKind::Network);
    }

private:
    CMainDialog& m_window;
    bool m_bWaitCursor = false;
};

void CMainDialog::LayoutNetworkPage(const MainLayout& /*layout*/) {
    if (m_pOperatorTree != nullptr) {
        m_pOperatorTree->hide();
    }
    BuildOperatorTree();
}

void CMainDialog::BuildOperatorTree() {
    FillOperatorStore(m_operatorItems, LoadOperatorCatalogue());
    if (m_pOperatorTree != nullptr) {
        m_pOperatorTree->SetStore(&m_operatorItems);
        m_pOperatorTree->BuildTree();
    }
}

void CMainDialog::OnTreeNotification() {
    if (m_pSetButton != nullptr && m_pOperatorTree != nullptr) {
        m_pSetButton->setEnabled(SetButtonEnabled(m_pOperatorTree->m_strCheckedKey));
    }
}

void CMainDialog::OnSet() {
    if (m_pOperatorTree == nullptr) {
        return;
    }
    const std::optional<SelectedOperator> selected =
        ParseSelectionKey(m_pOperatorTree->m_strCheckedKey);
    if (!selected) {
        return;
    }
    NetworkJobUi ui(*this);
    m_handheld.RunNetworkJob(ui, kelvo::jobs::OperatorChoice{selected->country, selected->index});
}

}  // namespace kelvo::app
