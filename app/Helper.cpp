/*
 * Shows help topics in a modal window built on the program's own viewer and lets the user pick one
 * from a contents tree or an index. RunHelpWindow builds the window, turns the key into a topic
 * number and runs the window, whose first show event displays that topic. History, neighbours,
 * links and the chooser all lead to ShowTopic, which displays the topic, records it, rebuilds the
 * history menus, finds the neighbours and then sets the enabled states. While the window lives it
 * changes program-wide state, HelpWindowOpen and SystemParam.ShowItemNames, which its destructor
 * sets back.
 */
#include "app/Helper.h"

#include "app/RunModal.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTrees.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/PrintEngine.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPrinter.h"
#include "render/forms/Viewor.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

// BuildMenus and BuildToolBar test this once, while a window is being constructed, to show or hide
// the settings menu and button. It therefore has to be installed before the window is made.
std::function<int(int page)> HelpSettingsHandler;

namespace {

// Ten per direction keeps every position between 0 and 9, so that it fits one digit of the caption
// and one of the keys from Key_0 on in RebuildHistoryMenus.
constexpr int kHistoryMenuLength = 10;
constexpr int kHistoryTitleBytes = 100;

// The settings items: caption, short cut key with Ctrl, the settings page.
struct THelpSettingsItem {
  const char* Name;
  const char* PopupName;
  const char* Caption;
  Qt::Key Key;
};
// The order is the page number: BuildMenus passes an entry's index to HelpSettingsHandler, so the
// first entry opens page 0 and the last page 7. Moving an entry changes the page it opens.
constexpr THelpSettingsItem kHelpSettingsItems[] = {
    {"miBackground", "pmiBackground", "&B背景", Qt::Key_B},
    {"miGaiYao", "pmiGaiYao", "&G概要", Qt::Key_G},
    {"miZhengWen", "pmiZhengWen", "&W正文", Qt::Key_W},
    {"miTBDescription", "pmiTBDescription", "&N图说", Qt::Key_N},
    {"miTable", "pmiTable", "&E图表", Qt::Key_E},
    {"miSearch", "pmiSearches", "&R检索", Qt::Key_R},
    {"miList", "pmiIndexList", "&I列表", Qt::Key_I},
    {"miOthers", "pmiOthers", "&Q其它", Qt::Key_Q},
};

// The first topic of a contents node's list; -1 when it lists none.
int32_t TopicOfNode(const TIndexTreeNode* node) {
  if (!node || !node->Items || node->Items->Items.empty()) return -1;
  // Only the first index entry counts, and of its articles only the first: a node that lists
  // topics 12 and 15 stands for topic 12.
  const TIntegerList& topics = node->Items->Items[0].Kinds[asArticle];
  return topics.empty() ? -1 : topics[0];
}

// addWidget wraps the button in an action that it appends to the bar's actions; BuildToolBar
// relies on this to hide a button just added.
QToolButton* ToolButton(QToolBar* bar, const char* name, const char* caption) {
  auto* button = Named(new QToolButton(bar), name);
  button->setText(FormText(caption));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addWidget(button);
  return button;
}

QAction* MenuItem(QMenu* menu, const char* name, const char* caption) {
  QAction* item = menu->addAction(FormText(caption));
  item->setObjectName(name);
  return item;
}

}  // namespace

// ---- The window ---------------------------------------------------------------------------------

TfrmTORVAHelp::TfrmTORVAHelp(QWidget* owner, std::unique_ptr<TDataHelp> help)
    : QDialog(owner), help_(help ? std::move(help) : std::make_unique<TDataHelp>()) {
  HelpWindowOpen = true;
  setObjectName("frmTORVAHelp");
  setWindowTitle(ToQString(ProductTitle + Gbk("系统帮助")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The menus come first because BuildToolBar hangs three of the pop-up menus on its buttons and
  // connects other buttons to menu actions.
  BuildMenus();
  BuildToolBar();
  pnlHelpViewer = Named(new QFrame(this), "pnlHelpViewer");
  auto* panel = new QVBoxLayout(pnlHelpViewer);
  panel->setContentsMargins(0, 0, 0, 0);
  viewer = Named(new TTORVAViewor(pnlHelpViewer), "viewer");
  viewer->HorzMargin = SystemParam.HorzEdge;
  viewer->VertMargin = SystemParam.VertEdge;
  viewer->OnFocusDblClick = [this](TTORVAViewor&, int zone) { FollowLink(zone); };
  panel->addWidget(viewer);
  layout->addWidget(pnlHelpViewer, 1);
  ConvertComponentTexts(this, csSimplified);

  // Refers to the help without owning it, so it is made while help_ exists and released before
  // help_ in the destructor.
  lent_ = std::make_unique<TLentReader>(*help_);
  help_->Open(ProgramDir);
  // Capturing this is sound because the window owns help_ and destroys it in its own destructor.
  help_->Include = [this](const std::string& text) { return IncludeSections(text); };
  // Topics show no item labels.
  savedNameSwitch_ = SystemParam.ShowItemNames[asArticle];
  // The whole program shares this switch. Without the saved value coming back in the destructor, a
  // program that showed the labels would go on without them after the help closes.
  SystemParam.ShowItemNames[asArticle] = 0;
  resize(800, 600);
  // Nothing has been shown yet, so this starts with printing, the neighbours and both history
  // directions disabled.
  EnableButtons();
}

TfrmTORVAHelp::~TfrmTORVAHelp() {
  delete viewer;  // before the reader it shows goes
  lent_.reset();
  help_.reset();
  SystemParam.ShowItemNames[asArticle] = savedNameSwitch_;
  HelpWindowOpen = false;
}

void TfrmTORVAHelp::BuildMenus() {
  auto* bar = new QMenuBar(this);
  layout()->setMenuBar(bar);
  miTopic = Named(bar->addMenu(FormText("&T主题")), "miTopic");
  miSelect = MenuItem(miTopic, "miSelect", "&S选择");
  miHistory = Named(miTopic->addMenu(FormText("&H历史")), "miHistory");
  miBackward = Named(miHistory->addMenu(FormText("&B后退")), "miBackward");
  miForward = Named(miHistory->addMenu(FormText("&F前进")), "miForward");
  miNeighbor = Named(miTopic->addMenu(FormText("&N相邻")), "miNeighbor");
  miPrevTopic = MenuItem(miNeighbor, "miPrevTopic", "&P上题");
  miNextTopic = MenuItem(miNeighbor, "miNextTopic", "&N下题");
  miTopic->addSeparator();
  miClose = MenuItem(miTopic, "miClose", "&X关闭");
  miParams = Named(bar->addMenu(FormText("&P参数")), "miParams");
  pmParams = Named(new QMenu(this), "pmParams");
  // Each page gets two actions with the same handler, one in the menu bar and one in the tool
  // button's pop-up menu.
  for (size_t page = 0; page < std::size(kHelpSettingsItems); ++page) {
    const THelpSettingsItem& item = kHelpSettingsItems[page];
    auto open = [this, page] {
      // Only the modal result 1 takes the settings over. The viewer keeps margins of its own, so
      // they have to be assigned again before it lays the topic out anew; other results leave the
      // view untouched.
      if (HelpSettingsHandler && HelpSettingsHandler(static_cast<int>(page)) == 1) {
        viewer->HorzMargin = SystemParam.HorzEdge;
        viewer->VertMargin = SystemParam.VertEdge;
        viewer->Relayout();
      }
    };
    QAction* menuItem = MenuItem(miParams, item.Name, item.Caption);
    menuItem->setShortcut(QKeySequence(Qt::CTRL | item.Key));
    connect(menuItem, &QAction::triggered, this, open);
    QAction* popupItem = MenuItem(pmParams, item.PopupName, item.Caption);
    popupItem->setShortcut(menuItem->shortcut());
    connect(popupItem, &QAction::triggered, this, open);
  }
  miParams->menuAction()->setVisible(static_cast<bool>(HelpSettingsHandler));
  miPrint = Named(bar->addMenu(FormText("&U打印")), "miPrint");
  miPrintOut = MenuItem(miPrint, "miPrintOut", "&P打印");
  miPreview = MenuItem(miPrint, "miPreview", "&V预览");
  pmBackward = Named(new QMenu(this), "pmBackward");
  pmForward = Named(new QMenu(this), "pmForward");

  connect(miSelect, &QAction::triggered, this, [this] { SelectTopic(); });
  connect(miPrevTopic, &QAction::triggered, this, [this] { ShowTopic(PreviousTopic); });
  connect(miNextTopic, &QAction::triggered, this, [this] { ShowTopic(NextTopic); });
  connect(miClose, &QAction::triggered, this, [this] { SetModalResult(this, 1); });
  connect(miPrintOut, &QAction::triggered, this, [this] { PrintTopic(false); });
  connect(miPreview, &QAction::triggered, this, [this] { PrintTopic(true); });
}

void TfrmTORVAHelp::BuildToolBar() {
  auto* bar = Named(new QToolBar(this), "tbHelp");
  btnBackward = ToolButton(bar, "btnBackward", "后退");
  btnBackward->setMenu(pmBackward);
  // The button's face goes one step, while its arrow opens the menu with the further topics.
  btnBackward->setPopupMode(QToolButton::MenuButtonPopup);
  btnForward = ToolButton(bar, "btnForward", "前进");
  btnForward->setMenu(pmForward);
  btnForward->setPopupMode(QToolButton::MenuButtonPopup);
  btnParams = ToolButton(bar, "btnParams", "参数");
  btnParams->setMenu(pmParams);
  btnParams->setPopupMode(QToolButton::InstantPopup);
  // In a tool bar the visibility belongs to the wrapping action, not to the button. This has to
  // run before the next button is added, while the settings button is still the last one.
  bar->actions().constLast()->setVisible(static_cast<bool>(HelpSettingsHandler));
  btnTopics = ToolButton(bar, "btnTopics", "主题");
  btnPrint = ToolButton(bar, "btnPrint", "打印");
  btnPrevTopic = ToolButton(bar, "btnPrevTopic", "上题");
  btnNextTopic = ToolButton(bar, "btnNextTopic", "下题");
  btnClose = ToolButton(bar, "btnClose", "关闭");
  layout()->addWidget(bar);

  // RebuildHistoryMenus adds entries outward from the current topic, so the first entry is the
  // nearest and a click on the button is one step. An empty menu makes the click do nothing.
  auto clickFirst = [](QMenu* menu) {
    if (!menu->actions().isEmpty()) menu->actions().first()->trigger();
  };
  connect(btnBackward, &QToolButton::clicked, this, [this, clickFirst] { clickFirst(pmBackward); });
  connect(btnForward, &QToolButton::clicked, this, [this, clickFirst] { clickFirst(pmForward); });
  connect(btnTopics, &QToolButton::clicked, this, [this] { SelectTopic(); });
  connect(btnPrint, &QToolButton::clicked, this, [this] { PrintTopic(false); });
  connect(btnPrevTopic, &QToolButton::clicked, miPrevTopic, &QAction::trigger);
  connect(btnNextTopic, &QToolButton::clicked, miNextTopic, &QAction::trigger);
  connect(btnClose, &QToolButton::clicked, miClose, &QAction::trigger);
}

void TfrmTORVAHelp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; a later show must not throw the user back to the start
  // topic.
  if (shown_) return;
  shown_ = true;
  // RunHelpWindow sets StartTopic after construction, which is why the constructor cannot show it.
  ShowTopic(StartTopic);
  // Without a window manager a maximised state alone gives no size: take the screen's too.
  if (const QScreen* shownOn = screen()) setGeometry(shownOn->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmTORVAHelp::ShowTopic(int32_t n) {
  // Callers pass -1 or unchecked link targets and rely on this test: for such a number nothing
  // changes, neither the current topic nor the history.
  if (n < 0 || n >= help_->GetRecordCount(asArticle)) return;
  // Whatever switched groups on this thread meanwhile, topics are read through the help.
  lent_->Renew();
  const int32_t groupId = help_->GetGroupHeader().GroupId;
  viewer->ShowItem(asArticle, TItemRef{groupId, n}, nullptr, nullptr, 0, nullptr);
  CurrentTopic = n;
  // A topic has one entry, and going back to it moves the position instead of adding another. With
  // topics 5, 8 and 3 visited, a return to 5 sets the position to 0, and 8 and 3 become the
  // forward entries.
  auto found = std::find_if(History.begin(), History.end(), [n](const THistoryEntry& e) { return e.Topic == n; });
  if (found == History.end()) {
    // The field numbers start at 1 and the array at 0, hence the subtraction. The title comes from
    // what the viewer has just read, so ShowItem has to run first; a topic without one gets an
    // empty title.
    const TParagraphSections& titles = viewer->GetSummarySections()[gyBiaoTi - 1];
    History.push_back(THistoryEntry{titles.empty() ? std::string() : titles[0].Text, groupId, n, 0});
    // push_back may have moved the entries, so the iterator is taken anew.
    found = History.end() - 1;
  }
  HistoryPosition = static_cast<int>(found - History.begin());
  RebuildHistoryMenus();
  FindNeighbours(n);
  // Comes last because it reads the neighbours and the pop-up menus that the two calls before have
  // just renewed.
  EnableButtons();
}

void TfrmTORVAHelp::RebuildHistoryMenus() {
  for (QMenu* menu : {miBackward, miForward, pmBackward, pmForward}) menu->clear();
  // The position counts outward from the current topic, 0 being the nearest, and gives both the
  // mnemonic digit and the short cut. Position 2 has the mnemonic 2 in either menu, with Alt+2
  // backward and Shift+Alt+2 forward.
  auto add = [this](int entry, int position, bool forward) {
    const std::string& title = History[entry].Title;
    const QString caption =
        QStringLiteral("&%1").arg(position, 0, 16).toUpper() + ToQString(TruncateText(title, kHistoryTitleBytes, "..."));
    const QKeySequence key(forward ? (Qt::SHIFT | Qt::ALT | Qt::Key(Qt::Key_0 + position))
                                   : (Qt::ALT | Qt::Key(Qt::Key_0 + position)));
    const std::array<QMenu*, 2> menus =
        forward ? std::array<QMenu*, 2>{miForward, pmForward} : std::array<QMenu*, 2>{miBackward, pmBackward};
    for (QMenu* menu : menus) {
      QAction* item = menu->addAction(caption);
      item->setToolTip(ToQString(title));
      item->setStatusTip(ToQString(title));
      // Only the copy in the menu bar carries the key, so that one key press belongs to one
      // action.
      if (menu == miForward || menu == miBackward) item->setShortcut(key);
      // The number is copied into the handler because the triggered item itself is deleted when
      // ShowTopic clears and rebuilds the menus.
      const int32_t topic = History[entry].Topic;
      connect(item, &QAction::triggered, this, [this, topic] { ShowTopic(topic); });
    }
  };
  // Walks back from the entry before the current one. With the position at 12, entries 11 down to
  // 2 are listed and the two oldest are left out.
  for (int entry = HistoryPosition - 1, position = 0; entry >= 0 && position < kHistoryMenuLength; --entry)
    add(entry, position++, false);
  // The same outward walk in the other direction: with 15 entries and the position at 3, entries 4
  // to 13 are listed.
  for (int entry = HistoryPosition + 1, position = 0;
       entry < static_cast<int>(History.size()) && position < kHistoryMenuLength; ++entry)
    add(entry, position++, true);
  // The tips quote the nearest entry's caption, including its digit; an empty menu leaves nothing
  // between the quotation marks.
  auto firstCaption = [](QMenu* menu) { return menu->actions().isEmpty() ? QString() : menu->actions().first()->text(); };
  btnForward->setToolTip(FormText("前进到“") + firstCaption(pmForward) + FormText("”"));
  btnBackward->setToolTip(FormText("后退到“") + firstCaption(pmBackward) + FormText("”"));
}

// The next topic follows in pre-order; the previous one is found by moving to the previous
// sibling, or to the parent where there is none.
void TfrmTORVAHelp::FindNeighbours(int32_t n) {
  // Reset first, so that a topic the contents do not hold ends up without neighbours instead of
  // keeping those of the topic before.
  PreviousTopic = NextTopic = -1;
  // The search goes in pre-order, so where several nodes stand for the same topic the first one
  // decides the neighbours.
  const TIndexTreeNode* node = help_->GetIndexTree(gyFenLei);
  while (node && TopicOfNode(node) != n) node = NextTreeNode(node);
  if (!node) return;
  // Nodes without a topic are passed over in both directions.
  for (const TIndexTreeNode* next = NextTreeNode(node); next; next = NextTreeNode(next))
    if (TopicOfNode(next) >= 0) {
      NextTopic = TopicOfNode(next);
      break;
    }
  // This is not the reverse of the walk above: a previous sibling is taken itself, not its last
  // descendant. If A holds A1 and A2 and is followed by B, all with topics, next from A2 is B, but
  // previous from B is A.
  for (const TIndexTreeNode* previous = node->Prev ? node->Prev : node->Parent; previous;
       previous = previous->Prev ? previous->Prev : previous->Parent)
    if (TopicOfNode(previous) >= 0) {
      PreviousTopic = TopicOfNode(previous);
      break;
    }
}

void TfrmTORVAHelp::EnableButtons() {
  btnPrevTopic->setEnabled(PreviousTopic >= 0);
  miPrevTopic->setEnabled(PreviousTopic >= 0);
  btnNextTopic->setEnabled(NextTopic >= 0);
  miNextTopic->setEnabled(NextTopic >= 0);
  // The pop-up menus speak for the menus in the menu bar too, since RebuildHistoryMenus fills each
  // pair alike.
  const bool back = !pmBackward->actions().isEmpty(), forward = !pmForward->actions().isEmpty();
  btnBackward->setEnabled(back);
  miBackward->setEnabled(back);
  btnForward->setEnabled(forward);
  miForward->setEnabled(forward);
  btnPrint->setEnabled(CurrentTopic >= 0);
  miPrint->setEnabled(CurrentTopic >= 0);
}

// A link of type 1 names its topic by number, one of type 2 by key.
void TfrmTORVAHelp::FollowLink(int zone) {
  const TFocusList& zones = viewer->GetFocusList();
  // Only zones of kind 2 are followed; a double click on another kind, or a zone index out of
  // range, does nothing.
  if (zone < 0 || zone >= static_cast<int>(zones.size()) || zones[zone].Kind != 2) return;
  lent_->Renew();
  const auto& links = help_->GetArticleLinks();
  // The zone's number is an index into the help's link table and is checked against its size
  // before use.
  const int32_t number = zones[zone].Number;
  if (number < 0 || number >= static_cast<int32_t>(links.size())) return;
  const TArticleLink& link = links[number];
  if (link.LinkType == 1) ShowTopic(link.Target.Offset);
  // A key that no topic has is stopped by the range test in ShowTopic, so the current topic stays.
  if (link.LinkType == 2) ShowTopic(help_->IndexOfTopic(link.Text));
}

// The topic is read afresh for printing: measuring for the page must not disturb what the viewer
// has laid out.
void TfrmTORVAHelp::PrintTopic(bool preview) {
  if (CurrentTopic < 0) return;
  lent_->Renew();
  TContentSections sections;
  if (!help_->LoadArticleContent(CurrentTopic, sections, nullptr)) return;
  // This is a copy, so the dialogs and the print job work on values that stay the same whatever
  // the viewer does meanwhile.
  const TGaiYaoSections values = viewer->GetSummarySections();
  const int chosen = preview ? ShowPrintPreview(&sections, &values) : ShowPrintDialog(&sections, &values);
  if (chosen == 1) {
    // The dialog has run an event loop of its own since the last read, so the help is made the
    // current reader once more before printing.
    lent_->Renew();
    const std::unique_ptr<TPrintTarget> target = PrinterTarget(ProgramPrinter());
    TPrintJob job(*target);
    QPoint origin;
    // CurrentTopic is 0 or more here, which means ShowTopic has run and HistoryPosition points at
    // an entry. End belongs only to a job whose Begin succeeded.
    if (job.Begin(History[HistoryPosition].Title, origin)) {
      job.PrintItem(origin, values, &sections, asArticle, false);
      job.End();
    }
  }
  // Runs whatever the dialog returned, so that a cancelled preview also leaves the topic laid out
  // for the screen.
  viewer->Relayout();
}

void TfrmTORVAHelp::SelectTopic() {
  // Goes in as the topic to preselect. After OK without a usable choice it is unchanged, and the
  // current topic is simply shown again.
  int32_t topic = CurrentTopic;
  if (SelectHelpTopic(*help_, topic) == 1) ShowTopic(topic);
}

// An include names a named entry of the help before its first comma (or full-width comma).
TSectionList TfrmTORVAHelp::IncludeSections(const std::string& text) {
  // An ordinary comma is looked for first, and the full-width one only where there is none.
  // Without either, end is npos and substr takes the whole text as the name.
  size_t end = text.find(',');
  if (end == std::string::npos) end = text.find(Gbk("，"));
  TSectionList sections;
  help_->LoadTopicByName(text.substr(0, end), sections);
  return sections;
}

int RunHelpWindow(const std::string& key) {
  // The reader and the label switch are shared, so a second window is refused and the caller gets
  // 0.
  if (HelpWindowOpen) return 0;
  TfrmTORVAHelp window(nullptr);
  if (!window.Help().Damage.empty()) {
    // A damaged help says so; what of it could be read is still shown.
    ShowMessageBox(window.Help().Damage + Gbk("。"), mtError, mbOK);
    // Without a single topic there is nothing to show; the local window is destroyed on return,
    // which gives the lent reader back.
    if (window.Help().GetRecordCount(asArticle) == 0) return mrCloseBox;
  }
  // Has to be set before runModal, because the first show event reads it.
  window.StartTopic = window.Help().IndexOfTopic(key);
  return runModal(&window);
}

void InstallHelpWindow() {
  ShowHelpTopicHandler = [](const std::string& key) { RunHelpWindow(key); };
}

// ---- The topic chooser --------------------------------------------------------------------------

namespace {

// Holds an entry's topic number, or -1 where it has none; the next role up holds the image number
// of a tree node.
constexpr int kTopicRole = Qt::UserRole;
// Tree images by node kind (the selected image is the next one): the root, a chapter, a topic.
int NodeImage(const TIndexTreeNode& node, bool topLevel) {
  // Kind 1 gets the root image only at the top level; deeper down it falls through to 7 like an
  // unknown kind.
  if (node.Kind == 1 && topLevel) return 1;
  if (node.Kind == 2) return 3;
  if (node.Kind == 3) return 5;
  return 7;
}

// Whether typed (as the user typed it) begins the caption or the pinyin initials of the caption.
bool BeginsWith(const QString& caption, const QString& typed) {
  // An empty text begins every caption, so without this test clearing the search box would jump to
  // the first entry.
  if (typed.isEmpty()) return false;
  if (caption.startsWith(typed)) return true;
  const QString initials = QString::fromStdString(PinyinInitials(platform::FromQString(caption)));
  // Typed capitals are lowered only for the comparison with the initials; the comparison with the
  // caption itself keeps the case.
  return initials.startsWith(typed.toLower());
}

}  // namespace

TfrmHelpTopic::TfrmHelpTopic(QWidget* owner, TDataHelp& help) : QDialog(owner) {
  setObjectName("frmHelpTopic");
  setWindowTitle(FormText("选择帮助主题"));
  auto* layout = new QVBoxLayout(this);
  pcHelpTopic = Named(new QTabWidget(this), "pcHelpTopic");
  tsTopicTree = Named(new QWidget, "tsTopicTree");
  auto* treePage = new QVBoxLayout(tsTopicTree);
  edtNodeName = Named(new QLineEdit(tsTopicTree), "edtNodeName");
  tvHelpTopic = Named(new QTreeWidget(tsTopicTree), "tvHelpTopic");
  tvHelpTopic->setHeaderHidden(true);
  treePage->addWidget(edtNodeName);
  treePage->addWidget(tvHelpTopic);
  tsTopicList = Named(new QWidget, "tsTopicList");
  auto* listPage = new QVBoxLayout(tsTopicList);
  edtItemName = Named(new QLineEdit(tsTopicList), "edtItemName");
  lbHelpTopic = Named(new QListWidget(tsTopicList), "lbHelpTopic");
  listPage->addWidget(edtItemName);
  listPage->addWidget(lbHelpTopic);
  pcHelpTopic->addTab(tsTopicTree, FormText("&T目录"));
  pcHelpTopic->addTab(tsTopicList, FormText("&L索引"));
  layout->addWidget(pcHelpTopic);
  auto* buttons = new QHBoxLayout;
  btnOKay = Named(new QPushButton(FormText("&O确定"), this), "btnOKay");
  btnCancel = Named(new QPushButton(FormText("&X放弃"), this), "btnCancel");
  btnOKay->setDefault(true);
  btnCancel->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(btnOKay);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  if (const TItemIndexStrings* keys = help.GetValueList(gyGuanJC))
    for (const TItemIndexString& key : *keys) {
      auto* entry = new QListWidgetItem(ToQString(key.Text), lbHelpTopic);
      const TIntegerList& topics = key.Items->Items[0].Kinds[asArticle];
      // An entry without a topic stays in the list with -1, which SelectHelpTopic does not pass
      // on.
      entry->setData(kTopicRole, topics.empty() ? -1 : topics[0]);
    }
  if (const TIndexTreeNode* root = help.GetIndexTree(gyFenLei)) AddNodes(nullptr, root);
  pcHelpTopic->setCurrentWidget(tsTopicList);
  ConvertComponentTexts(this, csSimplified);

  // A contents node without a topic disables OK, and the double click below asks the button, so
  // such a node can be opened and closed but not chosen.
  connect(tvHelpTopic, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    btnOKay->setEnabled(item && item->data(0, kTopicRole).toInt() >= 0);
  });
  connect(edtNodeName, &QLineEdit::textChanged, this, [this](const QString& typed) { FindNode(typed); });
  connect(edtItemName, &QLineEdit::textChanged, this, [this](const QString& typed) { FindEntry(typed); });
  connect(tvHelpTopic, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (btnOKay->isEnabled()) btnOKay->click();
  });
  connect(lbHelpTopic, &QListWidget::itemDoubleClicked, this, [this] { btnOKay->click(); });
  connect(btnOKay, &QPushButton::clicked, this, [this] { SetModalResult(this, 1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(this, 2); });
}

// Siblings are taken by the loop and children by recursion, so the recursion is as deep as the
// contents. A null first ends it; a null parent means the top level.
void TfrmHelpTopic::AddNodes(QTreeWidgetItem* parent, const TIndexTreeNode* first) {
  for (const TIndexTreeNode* node = first; node; node = node->Next) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvHelpTopic);
    item->setText(0, ToQString(node->Caption));
    item->setData(0, kTopicRole, TopicOfNode(node));
    item->setData(0, Qt::UserRole + 1, NodeImage(*node, parent == nullptr));
    AddNodes(item, node->FirstChild);
  }
}

// Each page takes its first match. A topic found on neither page leaves both selections as they
// were.
void TfrmHelpTopic::SelectTopic(int32_t n) {
  for (QTreeWidgetItemIterator it(tvHelpTopic); *it; ++it)
    if ((*it)->data(0, kTopicRole).toInt() == n) {
      tvHelpTopic->setCurrentItem(*it);
      break;
    }
  for (int row = 0; row < lbHelpTopic->count(); ++row)
    if (lbHelpTopic->item(row)->data(kTopicRole).toInt() == n) {
      lbHelpTopic->setCurrentRow(row);
      break;
    }
}

int32_t TfrmHelpTopic::ChosenTopic() const {
  if (pcHelpTopic->currentWidget() == tsTopicList) {
    const QListWidgetItem* entry = lbHelpTopic->currentItem();
    return entry ? entry->data(kTopicRole).toInt() : -1;
  }
  const QTreeWidgetItem* node = tvHelpTopic->currentItem();
  return node ? node->data(0, kTopicRole).toInt() : -1;
}

// Searches the whole tree in pre-order, closed branches included; without a match the selection
// stays where it was.
void TfrmHelpTopic::FindNode(const QString& typed) {
  for (QTreeWidgetItemIterator it(tvHelpTopic); *it; ++it)
    if (BeginsWith((*it)->text(0), typed)) {
      tvHelpTopic->setCurrentItem(*it);
      return;
    }
}

void TfrmHelpTopic::FindEntry(const QString& typed) {
  for (int row = 0; row < lbHelpTopic->count(); ++row)
    if (BeginsWith(lbHelpTopic->item(row)->text(), typed)) {
      lbHelpTopic->setCurrentRow(row);
      return;
    }
}

int SelectHelpTopic(TDataHelp& help, int32_t& topic) {
  TfrmHelpTopic chooser(QApplication::activeWindow(), help);
  chooser.SelectTopic(topic);
  const int result = runModal(&chooser);
  // The caller's topic changes only on OK with a usable choice, so cancelling keeps it.
  if (result == 1 && chooser.ChosenTopic() >= 0) topic = chooser.ChosenTopic();
  return result;
}
