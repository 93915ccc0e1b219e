#pragma once
// The network page of the main window: the operator tree and "Set", which
// puts the checked operator's network settings on the handheld.

#include <kelvo/jobs/handheld_link.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QObject>

namespace kelvo::skin {
class CCheckTreeCtrl;
class CSkinButton;
}  // namespace kelvo::skin

namespace kelvo::app {

class PageHost;

class NetworkPage : public QObject {
    Q_OBJECT

public:
    NetworkPage(PageHost& host, jobs::IHandheldLink& handheld);
    ~NetworkPage() override;

    skin::CCheckTreeCtrl* Tree() const { return m_pOperatorTree; }

    // Fills the tree from the operator catalogue.
    void Layout();

private:
    class JobUi;

    void OnTreeNotification();
    void OnSet();

    PageHost& m_host;
    jobs::IHandheldLink& m_handheld;
    skin::CCheckTreeCtrl* m_pOperatorTree = nullptr;  // 1025
    skin::CSkinButton* m_pSetButton = nullptr;        // 1023
    skin::CTreeItemStore m_operatorItems;
};

}  // namespace kelvo::app
