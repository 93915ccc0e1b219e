/*
 * Lets the user check one operator in a tree and has the handheld given that operator's network
 * settings. Layout fills the page's item store from the catalogue and lends it to the tree. Tree
 * signals then set the Set button's state from the tree's checked key, and a click on Set parses
 * that same key and runs the network job, whose callbacks JobUi turns into message boxes and
 * cursor changes.
 */
#include "NetworkPage.h"

#include <kelvo/jobs/network_job.h>
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CSkinButton.h>

#include <QApplication>
#include <QCursor>

#include "MainDialogLayout.h"
#include "OperatorCatalogue.h"
#include "PageHost.h"

namespace kelvo::app {

// What the network job shows, shown by the main window. The wait cursor is
// put back however the job ends.
class NetworkPage::JobUi final : public kelvo::jobs::INetworkJobUi {
public:
    explicit JobUi(PageHost& host) : m_host(host) {}
    ~JobUi() override { EndWaitCursor(); }
    JobUi(const JobUi&) = delete;
    JobUi& operator=(const JobUi&) = delete;

    void ShowNoDevice() override { m_host.ShowNoDeviceBox(); }
    void BeginWaitCursor() override {
        // Qt stacks override cursors, so each push needs exactly one pop. The flag makes a second
        // begin, or an end without a begin, do nothing.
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
        // Qt holds the excluded input back rather than dropping it, so a click made during the job
        // is delivered by a later, unrestricted event loop pass.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void ShowOperatorNote() override {
        m_host.ShowMessage(resources::kTextSetCompleteCaption, true,
                           resources::LoadText(resources::kTextTimNoteLine1),
                           resources::LoadText(resources::kTextTimNoteLine2), {},
                           resources::kTextOk, false);
    }
    void ShowCompletion() override {
        m_host.ShowMessage(resources::kTextSetCompleteCaption, false,
                           resources::LoadText(resources::kTextSetCompleteLine), {}, {},
                           resources::kTextOk, false);
    }
    void ShowNoSettings(kelvo::jobs::OperatorChoice choice) override {
        const QString name =
            resources::LoadText(resources::OperatorTextId(choice.country, choice.op));
        m_host.ShowMessage(
            resources::kTextNetworkPageButton, true,
            resources::LoadText(resources::kTextNoSettingsLine).replace(QStringLiteral("%s"), name),
            {}, {}, resources::kTextOk, false);
    }

    void ShowFailure(const kelvo::link::JobOutcome& outcome) override {
        // The normal cursor is back before the failure is shown; the destructor's later call then
        // does nothing.
        EndWaitCursor();
        m_host.ShowJobFailure(outcome, kelvo::base::JobKind::Network, {});
    }

private:
    PageHost& m_host;
    bool m_bWaitCursor = false;
};

// A control that is missing or of another type leaves its pointer null, and the page does without
// it; hence the null checks below.
NetworkPage::NetworkPage(PageHost& host, jobs::IHandheldLink& handheld)
    : m_host(host),
      m_handheld(handheld),
      m_pOperatorTree(qobject_cast<skin::CCheckTreeCtrl*>(host.Control(MainId::OperatorTree))),
      m_pSetButton(qobject_cast<skin::CSkinButton*>(host.Control(MainId::Set))) {
    if (m_pSetButton != nullptr)
        connect(m_pSetButton, &QAbstractButton::clicked, this, &NetworkPage::OnSet);
    if (m_pOperatorTree != nullptr) {
        // Both signals reach one handler that reads the checked key afresh, so being told twice of
        // one click does no harm.
        connect(m_pOperatorTree, &skin::CCheckTreeCtrl::TreeClicked, this,
                &NetworkPage::OnTreeNotification);
        connect(m_pOperatorTree, &skin::CCheckTreeCtrl::SelChanged, this,
                &NetworkPage::OnTreeNotification);
    }
}

NetworkPage::~NetworkPage() {
    // The tree outlives the page (the window owns it); it must not keep the
    // page's store.
    if (m_pOperatorTree != nullptr) m_pOperatorTree->SetStore(nullptr);
}

void NetworkPage::Layout() {
    if (m_pOperatorTree == nullptr) {
        return;
    }
    m_pOperatorTree->hide();
    // Its one column is named as the caption over it, not "1".
    m_pOperatorTree->setHeaderLabel(resources::LoadText(resources::kTextOperatorCaption));
    // The tree gets the address of the member store, so the store is filled before BuildTree runs.
    FillOperatorStore(m_operatorItems, LoadOperatorCatalogue());
    m_pOperatorTree->SetStore(&m_operatorItems);
    m_pOperatorTree->BuildTree();
}

void NetworkPage::OnTreeNotification() {
    if (m_pSetButton != nullptr && m_pOperatorTree != nullptr) {
        m_pSetButton->setEnabled(SetButtonEnabled(m_pOperatorTree->m_strCheckedKey));
    }
}

void NetworkPage::OnSet() {
    if (m_pOperatorTree == nullptr) {
        return;
    }
    // By the key format, "Item_1_2" reads as country 1, index 2; a key without two usable numbers
    // gives no value and the click does nothing.
    const std::optional<SelectedOperator> selected =
        ParseSelectionKey(m_pOperatorTree->m_strCheckedKey);
    if (!selected) {
        return;
    }
    JobUi ui(m_host);
    m_handheld.RunNetworkJob(ui, kelvo::jobs::OperatorChoice{selected->country, selected->index});
}

}  // namespace kelvo::app
