#pragma once
// The help window: help topics shown in the program's own viewer, with a history of visited
// topics, the previous and next topic of the contents, links between topics, printing and the
// topic chooser. While it is open the help reader is lent to the interface thread as its current
// reader (TLentReader), so that the viewer and the print engine read topics as they read articles;
// the reader that was current before is current again however the window goes. Workers read
// through readers of their own and never see the help.

#include "dataaccess/DataHelp.h"
#include "dataaccess/DataInfo.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;
class QPushButton;
class TTORVAViewor;
struct TIndexTreeNode;

// Opens the settings dialog on a page (0 背景 .. 7 其它) and gives its modal result; installed by the
// settings dialog. Without it the help window offers no settings.
extern std::function<int(int page)> HelpSettingsHandler;

class TfrmTORVAHelp : public QDialog {
  Q_OBJECT

 public:
  // help: the help to show (tests give their own); none: the program's help resource.
  explicit TfrmTORVAHelp(QWidget* owner, std::unique_ptr<TDataHelp> help = nullptr);
  ~TfrmTORVAHelp() override;

  struct THistoryEntry {
    std::string Title;  // GBK
    int32_t GroupId = -1;
    int32_t Topic = -1;
    int32_t Position = 0;
  };

  TDataHelp& Help() { return *help_; }
  // Shows topic n (nothing for a number outside the topics) and records it in the history.
  void ShowTopic(int32_t n);

  int32_t StartTopic = -1;
  int32_t CurrentTopic = -1;
  std::vector<THistoryEntry> History;  // in order of first visit
  int HistoryPosition = -1;
  int32_t PreviousTopic = -1, NextTopic = -1;  // of the contents; -1 none

  TTORVAViewor* viewer;
  QFrame* pnlHelpViewer;
  QToolButton *btnBackward, *btnForward, *btnParams, *btnTopics, *btnPrint, *btnPrevTopic, *btnNextTopic,
      *btnClose;
  QMenu *pmBackward, *pmForward, *pmParams;
  QMenu *miTopic, *miHistory, *miBackward, *miForward, *miNeighbor, *miParams, *miPrint;
  QAction *miSelect, *miPrevTopic, *miNextTopic, *miClose, *miPrintOut, *miPreview;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void RebuildHistoryMenus();
  void FindNeighbours(int32_t n);
  void EnableButtons();
  void FollowLink(int zone);
  void PrintTopic(bool preview);
  void SelectTopic();
  TSectionList IncludeSections(const std::string& text);

  std::unique_ptr<TDataHelp> help_;
  std::unique_ptr<TLentReader> lent_;
  uint8_t savedNameSwitch_ = 0;
  bool shown_ = false;
};

// Runs the help window on the topic whose key is key (GBK; a key no topic has opens it on nothing)
// and gives its modal result. Nothing while the window is open already.
int RunHelpWindow(const std::string& key);

// Makes every Help button, F1 and help command of the program open the help window.
void InstallHelpWindow();

// The topic chooser: the help's contents and its index, each with a search box that finds a caption
// by its beginning or by the pinyin initials of its beginning.
class TfrmHelpTopic : public QDialog {
  Q_OBJECT

 public:
  TfrmHelpTopic(QWidget* owner, TDataHelp& help);

  // Selects topic n in both pages.
  void SelectTopic(int32_t n);
  // The chosen topic: of the index entry or the contents node selected on the page shown; -1 none.
  int32_t ChosenTopic() const;

  QTabWidget* pcHelpTopic;
  QWidget *tsTopicTree, *tsTopicList;
  QLineEdit *edtNodeName, *edtItemName;
  QTreeWidget* tvHelpTopic;
  QListWidget* lbHelpTopic;
  QPushButton *btnOKay, *btnCancel;

 private:
  void AddNodes(QTreeWidgetItem* parent, const TIndexTreeNode* first);
  void FindNode(const QString& typed);
  void FindEntry(const QString& typed);
};

// The chooser on topic; on OK topic becomes the chosen one. The modal result.
int SelectHelpTopic(TDataHelp& help, int32_t& topic);
