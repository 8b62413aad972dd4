// torva_menu_walk PROGRAM_FOLDER SHOTS_FOLDER [--skip NAME=REASON]...: starts as the program does from
// PROGRAM_FOLDER (its TORVA.INI names the data groups), shows the reading window over the whole screen
// and tries once every command a user can reach in it: each item of the menu bar and its submenus,
// each button of the control panel and of the tool panels with their drop-down menus, and each item
// of the context menus of the text (pmContent), of the list (pmList), of a thumbnail (pmThumbnail)
// and of a page image (pmArticles). Each is tried in a state where it makes sense (list commands on
// ticked rows, reader commands with an article open, page commands on the 版图 page, ...), when it is
// visible and enabled there.
//
// Around each command the state a user can observe is compared (see MenuWalkProbe.h) and the
// windows that open are recorded, screenshot and closed by Esc, so the walk never waits on one. The
// outcome of every command goes to SHOTS_FOLDER/menu-walk.md, rewritten after each command: opened
// a dialog, showed a message, changed the state, or nothing. The about box opened by 帮助 > 关于 is
// kept as SHOTS_FOLDER/about-box.png.
//
// A command that ran past its limit without ending is reported as hung; one that still has not
// ended well after that ends the run with exit code 4 ("hung in NAME" on the error output), and a
// crash kills it ("crashed in NAME"): the run script then tries the rest again
// with --skip NAME=hung or --skip NAME=crashed, which reports it so and leaves it out. Exit code 1
// when a command hung, crashed or did nothing visible outside the short list of commands allowed to.
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/ListPage.h"
#include "app/PageImages.h"
#include "app/ReaderPages.h"
#include "app/SearchPanel.h"
#include "app/Splash.h"
#include "app/UnitMain.h"
#include "platform/AtomicFile.h"
#include "tools/MenuWalkProbe.h"
#include "tools/ProgramShots.h"

#include "dataaccess/DataInfo.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

// Commands allowed to show no visible change where they are tried, and why. Every other command is
// tried in a state where it has something to do (see SettingOf). Keep it short: any other command
// that changes nothing a user can see is a fault.
const std::map<QString, const char*> kMayShowNothing = {
    // It keeps the settings as they are as the default style. It says so on the status line, which
    // the display of the article the walk has just opened again may write over.
    {"miSetDefaultStyle", "keeps the settings as the default style; only the status line tells"},
    {"pmiSetDefaultStyle", "keeps the settings as the default style; only the status line tells"},
};

// The states a command is tried in.
enum TSetting {
  stArticle,      // an article with pictures read, from the middle of the date node's list
  stTicked,       // the list page of the first date node's articles, three rows ticked
  stThumbnail,    // the pictures of the first date node, as thumbnails, the first one clicked
  stPage,         // the 版图 page of the article read
  stFound,        // an article read from a search result, its hits marked
  stLastHit,      // stFound at its last hit
  stPdfPage,      // stPage shown as PDF
  stTraditional,  // stArticle in traditional script
  stMoving,       // stArticle with the viewer dragged by the mouse
  stSelecting,    // stArticle with the mouse selecting text
  stSelected,     // stSelecting with the whole text selected
  stZoomed,       // stArticle with the text and its elements enlarged
  stScrolling,    // stArticle read automatically
};

const char* SettingName(TSetting setting) {
  static const char* const names[] = {"article", "ticked rows", "thumbnails", "版图 page", "search hit", "last hit", "PDF page",
                                      "traditional", "drag mode", "select mode", "text selected", "zoomed",
                                      "auto-reading"};
  return names[setting];
}

struct TCommand {
  QString Name, Caption, Where;
  QPointer<QAction> Action;
  int Index = -1;  // the action's place in its menu, which finds a data entry again once its menu is refilled
  QPointer<QAbstractButton> Button;
  std::vector<QPointer<QMenu>> Chain;  // the menus the action is reached through, outermost first
  bool InMenuBar = false;
  TSetting Setting = stArticle;
};

struct TResult {
  QString Outcome, Details;
  bool Failed = false;
};

QString Caption(QString text) {
  if (text.size() > 2 && text[0] == '&' && text[1] != '&') text.remove(0, 2);
  return text.remove('&');
}

bool IsOneOf(const QString& name, std::initializer_list<const char*> names) {
  for (const char* one : names)
    if (name == QLatin1String(one)) return true;
  return false;
}

TSetting SettingOf(const TCommand& command, const QString& root) {
  const QString& name = command.Name;
  if (root == "pmList") return stTicked;
  if (root == "pmThumbnail") return stThumbnail;
  if (root == "pmArticles" || IsOneOf(name, {"btnArticles", "btnPDFFormat", "miFormatIndex"})) return stPage;
  if (IsOneOf(name, {"miExport", "pmiDerive", "miRevert", "pmiRevert2Text", "miFormatText", "pmiFormatText",
                     "miPublish", "pmiPublish", "miSizeCount", "miDataManager", "pmiDataManager", "btnSystemData"}))
    return stTicked;
  if (name.endsWith("PrevMatch") || name.endsWith("FirstMatch")) return stLastHit;
  if (name == "btnJPGFormat") return stPdfPage;
  if (name.contains("Match") ||
      IsOneOf(name, {"miSaveResult", "miEditResult", "miStatistics", "btnStatistics", "miSearchColumn"}))
    return stFound;
  // Listing or showing the articles is tried while the pictures are listed.
  if (IsOneOf(name, {"miDateArticles", "miBrowseArticles"})) return stThumbnail;
  if (IsOneOf(name, {"miJianTiFont", "btnJianTiFont"})) return stTraditional;
  // The default style undoes what was changed: the text enlarged.
  if (IsOneOf(name, {"miDefaultStyle", "pmiDefaultStyle"})) return stZoomed;
  if (IsOneOf(name, {"miTextSelect", "btnTextSelect"})) return stMoving;
  if (IsOneOf(name, {"miViewerMove", "btnViewerMove", "miSelectAll"})) return stSelecting;
  if (IsOneOf(name, {"miBlockCopy", "miWZCopy", "miRapidSearch"}) || name.startsWith("miConditions")) return stSelected;
  if (name.endsWith("ActualSize")) return stZoomed;
  if (name == "miStopScroll" || (root == "pmAutoScroll" && name.endsWith("#0"))) return stScrolling;
  return stArticle;
}

// ---- The commands ----

class TCommandList {
 public:
  std::vector<TCommand> Commands;

  void AddMenu(QMenu* menu, std::vector<QPointer<QMenu>> chain, const QString& where, const QString& root,
               bool inMenuBar) {
    chain.push_back(menu);
    QMetaObject::invokeMethod(menu, "aboutToShow");
    const QList<QAction*> items = menu->actions();
    // A menu whose entries all lack names lists data (history, bookmarks, articles, tunes): its
    // first entries stand for the rest.
    const bool dataEntries = std::none_of(items.begin(), items.end(), [](QAction* item) {
      return !item->isSeparator() && !item->objectName().isEmpty();
    });
    int entries = 0;
    for (int index = 0; index < items.size(); ++index) {
      QAction* item = items[index];
      if (item->isSeparator()) continue;
      if (QMenu* sub = item->menu()) {
        AddMenu(sub, chain, where + " › " + Caption(sub->title()), root, inMenuBar);
        continue;
      }
      if (!seen_.insert(item).second || (dataEntries && ++entries > 2)) continue;
      TCommand command;
      command.Name = item->objectName().isEmpty() ? QString("%1#%2").arg(menu->objectName()).arg(index) : item->objectName();
      command.Caption = Caption(item->text());
      command.Where = where;
      command.Action = item;
      command.Index = index;
      command.Chain = chain;
      command.InMenuBar = inMenuBar;
      command.Setting = SettingOf(command, root);
      Commands.push_back(command);
    }
  }

  void AddButton(QToolButton* button, const QString& where) {
    TCommand command;
    command.Name = button->objectName();
    command.Caption = Caption(button->text());
    command.Where = where;
    command.Button = button;
    command.Setting = SettingOf(command, where);
    Commands.push_back(command);
    if (QMenu* menu = button->menu()) AddMenu(menu, {}, where + " › " + command.Caption, menu->objectName(), false);
  }

 private:
  std::set<QAction*> seen_;
};

// Leaving the window comes last, so the rest is tried in it.
bool LeavesWindow(const TCommand& command) { return IsOneOf(command.Name, {"miExit", "btnExit"}); }

// The context menus of a page and of a thumbnail list the articles on them: they are read in those
// states.
template <typename TSetState>
TCommandList CollectCommands(TfrmMain& window, TSetState set) {
  TCommandList list;
  for (QAction* top : window.mbMenuBar->actions())
    if (QMenu* menu = top->menu()) list.AddMenu(menu, {}, Caption(menu->title()), "menu", true);
  for (QToolButton* button : window.PanelButtons)
    if (button) list.AddButton(button, "control panel");
  for (QWidget* panel : {window.pnlTextTools, window.pnlFormatTools})
    for (QToolButton* button : panel->findChildren<QToolButton*>()) list.AddButton(button, panel->objectName());
  for (QMenu* menu : {window.pmContent, window.pmList}) list.AddMenu(menu, {}, menu->objectName(), menu->objectName(), false);
  set(stPage);
  list.AddMenu(window.pmArticles, {}, "pmArticles", "pmArticles", false);
  set(stThumbnail);
  list.AddMenu(window.pmThumbnail, {}, "pmThumbnail", "pmThumbnail", false);
  std::stable_partition(list.Commands.begin(), list.Commands.end(), [](const TCommand& c) { return !LeavesWindow(c); });
  return list;
}

// The command's action as its menu holds it now: the menus of data entries are filled afresh.
QAction* CurrentAction(const TCommand& command) {
  if (command.Chain.empty()) return command.Action;
  QMenu* menu = command.Chain.back();
  if (!menu) return nullptr;
  const QList<QAction*> items = menu->actions();
  if (command.Action && items.contains(command.Action.data())) return command.Action;
  return command.Name.contains('#') ? items.value(command.Index) : nullptr;
}

// Whether a user sees the command and can use it now.
bool Offered(TfrmMain& window, const TCommand& command) {
  if (command.Button) return command.Button->isVisible() && command.Button->isEnabled();
  if (command.InMenuBar && !window.mbMenuBar->isVisible()) return false;
  for (size_t level = 0; level < command.Chain.size(); ++level) {
    QMenu* menu = command.Chain[level];
    if (!menu) return false;
    QMetaObject::invokeMethod(menu, "aboutToShow");
    const bool listed = level > 0 || command.InMenuBar;  // a context menu's own item is not listed anywhere
    if (listed && (!menu->menuAction()->isVisible() || !menu->menuAction()->isEnabled())) return false;
  }
  const QAction* item = CurrentAction(command);
  return item && item->isVisible() && item->isEnabled();
}

// ---- The states ----

class TWalk {
 public:
  TWalk(TfrmMain& window, QString shots, QStringList folders)
      : window_(window), shots_(std::move(shots)), folders_(std::move(folders)), watch_(shots_, window) {}

  bool Prepare();
  void Set(TSetting setting);
  // Puts back what a command changed in the window's layout and modes.
  void Restore();
  TResult Try(const TCommand& command);

 private:
  void ListArticles();
  void OpenArticle(int row);

  TfrmMain& window_;
  QString shots_;
  QStringList folders_;
  TModalWatch watch_;
  int articleRow_ = -1;
  int foundRow_ = 0;
  QTreeWidgetItem* resultNode_ = nullptr;
  TSystemParam initial_;

 public:
  TModalWatch& Watch() { return watch_; }
};

void TWalk::ListArticles() {
  window_.pcTreeList->setCurrentWidget(window_.tsDateList);
  window_.Index->miDateIndexClick(asArticle);
  window_.tvRiQiArticle->setCurrentItem(window_.tvRiQiArticle->topLevelItem(0));
  window_.pcViewer->setCurrentWidget(window_.tsListView);
  window_.List->pmiClearClick();
}

void TWalk::OpenArticle(int row) {
  window_.ListPage->OpenListRow(row);
  window_.pcViewer->setCurrentWidget(window_.tsArticle);
}

// A search for the run's hits, and the article of the first date node to read: one with pictures and
// a page image, not the node's first, so that each step command has somewhere to go.
bool TWalk::Prepare() {
  initial_ = SystemParam;
  window_.pcTreeList->setCurrentWidget(window_.Search->tsSearch);
  if (auto* fullText = window_.findChild<QComboBox*>("cbZhengWen")) fullText->setCurrentText(QStringLiteral("天下"));
  window_.Search->btnStartSearch->click();
  Settle(20);
  resultNode_ = window_.Search->tvSearch->topLevelItemCount() > 0 ? window_.Search->tvSearch->topLevelItem(0) : nullptr;
  if (!resultNode_) std::fprintf(stderr, "no search result: the match commands have no hits to go to\n");
  // The result's article whose hits lie farthest apart, so that going from hit to hit moves.
  int spread = -1;
  for (int row = 0; resultNode_ && row < std::min(window_.List->ListRows.Count, 20); ++row) {
    OpenArticle(row);
    const TIntegerList& hits = window_.Reader->KindViewer(asArticle)->GetMatchPositions();
    if (!hits.empty() && hits.back() - hits.front() > spread) {
      spread = hits.back() - hits.front();
      foundRow_ = row;
    }
  }
  ListArticles();
  Settle(10);
  for (int row = 1; row + 1 < window_.List->ListRows.Count && articleRow_ < 0; ++row) {
    OpenArticle(row);
    const TArticleIndex* index = window_.Reader->KindViewer(asArticle)->GetArticleIndex();
    if (index && !index->RelatedPictures.empty() && !index->RelatedFormats.empty()) articleRow_ = row;
  }
  if (articleRow_ < 0) {
    std::fprintf(stderr, "no article with pictures and a page image in the first date node\n");
    return false;
  }
  // A bookmark on the node's first article, so that the commands on bookmarks have one to go to.
  OpenArticle(0);
  const TMessageResponder before = SetMessageResponder([](TMessageBoxRecord& box) {
    if (box.InputBox) box.Value = platform::Gbk("漫游书签");
    return MessageButtonResult(DefaultMessageButton(box.Buttons));
  });
  window_.miSetBookmark->trigger();
  SetMessageResponder(before);
  return true;
}

void TWalk::Set(TSetting setting) {
  ListArticles();
  switch (setting) {
    case stTicked:
      for (int row : {0, 2, 3}) window_.List->TickRow(row, false);
      break;
    case stThumbnail:
      window_.Index->miDateIndexClick(asPicture);
      window_.tvRiQiPicture->setCurrentItem(window_.tvRiQiPicture->topLevelItem(0));
      window_.pcViewer->setCurrentWidget(window_.tsListView);
      window_.List->ClickedCol = window_.List->ClickedRow = 1;
      window_.Images->pmThumbnailPopup();
      break;
    case stFound:
    case stLastHit:
      window_.pcTreeList->setCurrentWidget(window_.Search->tsSearch);
      if (resultNode_) window_.Search->tvSearch->setCurrentItem(resultNode_);
      Settle(4);
      OpenArticle(foundRow_);
      if (setting == stLastHit) window_.findChild<QAction*>("miLastMatch")->trigger();
      break;
    default:
      OpenArticle(articleRow_);
      break;
  }
  switch (setting) {
    case stPage:
    case stPdfPage:
      window_.pcViewer->setCurrentWidget(window_.tsFormat);
      if (setting == stPdfPage) {
        window_.Images->btnPDFFormatClick();
        Settle(120);  // the PDF viewer loads in its own process
      }
      break;
    case stTraditional:
      window_.btnFanTiFontClick();
      break;
    case stMoving:
      if (SystemParam.TextSelectMode != 0) window_.Reader->btnViewerMoveClick();
      break;
    case stSelecting:
    case stSelected:
      if (SystemParam.TextSelectMode != 1) window_.Reader->btnTextSelectClick();
      if (setting == stSelected) window_.miSelectAll->trigger();
      break;
    case stZoomed:
      for (const char* name : {"miTextZoomIn", "miPictureZoomIn", "miYXZoomIn", "miWXZoomIn"})
        if (auto* item = window_.findChild<QAction*>(name)) item->trigger();
      break;
    case stScrolling:
      window_.miAutoScroll->actions().at(5)->trigger();
      break;
    default:
      break;
  }
  Settle(8);
}

void TWalk::Restore() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != &window_ && widget->isVisible() && widget->windowType() != Qt::ToolTip) widget->close();
  if (!window_.isVisible()) OpenReadingWindow(window_);
  struct TPane {
    int Bit;
    void (TfrmMain::*Toggle)();
  };
  for (const TPane& pane : {TPane{wpControlPanel, &TfrmMain::miToolColumnClick}, TPane{wpIndexColumn, &TfrmMain::miIndexColumnClick},
                            TPane{wpBrandColumn, &TfrmMain::miAdvertColumnClick}, TPane{wpSearchConditions, &TfrmMain::miSearchColumnClick},
                            TPane{wpPageIndex, &TfrmMain::miFormatIndexClick}, TPane{wpFloatingAdverts, &TfrmMain::miPopupAdvertClick}})
    if (((SystemParam.WindowParts ^ initial_.WindowParts) >> pane.Bit) & 1) (window_.*pane.Toggle)();
  for (int bit = 0; bit < PanelButtonCount; ++bit) {
    if (!(((SystemParam.MainboardButtons ^ initial_.MainboardButtons) >> bit) & 1)) continue;
    window_.ShowItems[bit]->setChecked(!window_.ShowItems[bit]->isChecked());
    window_.miShowMainbordButtonClick(window_.ShowItems[bit]);
  }
  if (SystemParam.ChineseScript != initial_.ChineseScript)
    initial_.ChineseScript == csTraditional ? window_.btnFanTiFontClick() : window_.btnJianTiFontClick();
  if (SystemParam.TextSelectMode != initial_.TextSelectMode)
    initial_.TextSelectMode == 1 ? window_.Reader->btnTextSelectClick() : window_.Reader->btnViewerMoveClick();
  if (window_.Reader->SpeedItem[0]) window_.Reader->miStopScrollClick();
  if (SystemParam.PdfPageImages != initial_.PdfPageImages)
    initial_.PdfPageImages == 1 ? window_.Images->btnPDFFormatClick() : window_.Images->btnJPGFormatClick();
  Settle(4);
}

// ---- Trying one command ----

std::atomic<long long> HardDeadline{0};  // steady-clock ms; 0 while no command runs
char CurrentName[256] = "";

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int kLimitMs = 30000;      // a command running longer has hung
constexpr int kHardLimitMs = 90000;  // ... and one running this long ends the run

QString Opened(const std::vector<TOpenedWindow>& windows) {
  QStringList parts;
  for (const TOpenedWindow& window : windows) {
    QString part = QString("%1 %2 “%3”").arg(window.Class, window.Name, window.Title);
    if (!window.Text.isEmpty()) part += QString(": %1").arg(QString(window.Text).replace('\n', ' '));
    if (!window.Shot.isEmpty()) part += QString(" [%1]").arg(window.Shot);
    if (window.CloseAttempts > 1) part += " (Esc did not close it)";
    parts << part;
  }
  return parts.join("; ");
}

TResult TWalk::Try(const TCommand& command) {
  Restore();
  Set(command.Setting);
  if (!Offered(window_, command)) return {"not offered", "hidden or disabled here", false};
  const TObservedState before = ObserveState(window_, folders_, CurrentAction(command));
  Settle(4);
  const TObservedState steady = ObserveState(window_, folders_, CurrentAction(command));
  const bool pictures = PicturesSteady(before, steady);

  std::snprintf(CurrentName, sizeof CurrentName, "%s", qPrintable(command.Name));
  std::fprintf(stderr, "trying %s\n", CurrentName);
  HardDeadline = NowMs() + kHardLimitMs;
  watch_.Begin(command.Name, kLimitMs);
  if (command.Button) command.Button->click();
  else if (QAction* item = CurrentAction(command)) item->trigger();
  Settle(16);
  watch_.End();
  HardDeadline = 0;
  const TObservedState after = ObserveState(window_, folders_, CurrentAction(command));

  TResult result;
  const QStringList changed = ChangedParts(before, after, pictures);
  const QString opened = Opened(watch_.Opened);
  const bool message = std::any_of(watch_.Opened.begin(), watch_.Opened.end(),
                                   [](const TOpenedWindow& w) { return w.Class == "TfrmMessageDialog"; });
  const bool menu = std::all_of(watch_.Opened.begin(), watch_.Opened.end(), [](const TOpenedWindow& w) { return w.Class == "QMenu"; });
  if (watch_.OverTime) {
    result = {"HUNG", QString("still running after %1 s; %2").arg(kLimitMs / 1000).arg(opened), true};
  } else if (!watch_.Opened.empty()) {
    result.Outcome = message ? "showed a message" : menu ? "opened a menu" : "opened a window";
    result.Details = opened;
  } else if (after.at("reading window shown") == "no") {
    result = {"left the window", "the reading window closed", false};
  } else if (!changed.isEmpty()) {
    result = {"changed state", changed.join(", "), false};
  } else if (const auto allowed = kMayShowNothing.find(command.Name); allowed != kMayShowNothing.end()) {
    result = {"nothing (allowed)", allowed->second, false};
  } else {
    result = {"NOTHING", pictures ? "no visible change" : "no visible change (the pictures were moving, not compared)", true};
  }
  if (!changed.isEmpty() && result.Outcome != "changed state") result.Details += "; changed: " + changed.join(", ");
  return result;
}

// ---- The report ----

QString Escaped(QString text) { return text.replace('|', "\\|"); }

void WriteReport(const QString& file, const std::vector<TCommand>& commands, const std::vector<TResult>& results) {
  QString report;
  QTextStream text(&report);
  int failed = 0, silent = 0, offered = 0;
  for (const TResult& result : results) {
    failed += result.Failed;
    silent += result.Outcome == "NOTHING";
    offered += result.Outcome != "not offered";
  }
  text << "# Menu walk of the reading window\n\n"
       << results.size() << " commands seen, " << offered << " tried, " << failed << " failed (" << silent
       << " did nothing visible).\n\n"
       << "| # | objectName | caption | where | tried in | outcome | details |\n|---|---|---|---|---|---|---|\n";
  for (size_t index = 0; index < results.size(); ++index) {
    const TCommand& command = commands[index];
    text << "| " << index + 1 << " | " << Escaped(command.Name) << " | " << Escaped(command.Caption) << " | "
         << Escaped(command.Where) << " | " << SettingName(command.Setting) << " | "
         << (results[index].Failed ? "**" + results[index].Outcome + "**" : results[index].Outcome) << " | "
         << Escaped(results[index].Details) << " |\n";
  }
  text << "\nCommands that need a device this machine lacks, and what the user gets:\n\n";
  for (size_t index = 0; index < results.size(); ++index)
    for (const char* device : {"打印机", "声卡", "音频", "光驱"})
      if (results[index].Details.contains(QString::fromUtf8(device))) {
        text << "- " << commands[index].Name << " (" << commands[index].Caption << "): " << results[index].Details << "\n";
        break;
      }
  text << "\nCommands allowed to show no visible change:\n\n";
  for (const auto& [name, why] : kMayShowNothing) text << "- " << name << ": " << why << "\n";
  text.flush();
  if (!platform::SaveFileAtomically(file, report.toUtf8()))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// A crash names the command it happened in before the process ends.
void OnFatalSignal(int signal) {
  const char head[] = "crashed in ";
  [[maybe_unused]] ssize_t written = write(2, head, sizeof head - 1);
  written = write(2, CurrentName, std::strlen(CurrentName));
  written = write(2, "\n", 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WatchHardDeadline() {
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const long long deadline = HardDeadline;
      if (deadline != 0 && NowMs() > deadline) {
        std::fprintf(stderr, "hung in %s\n", CurrentName);
        std::fflush(stderr);
        _exit(4);
      }
    }
  }).detach();
}

// The walk over every command but those named by --skip.
int WalkCommands(int argc, char** argv) {
  std::map<QString, QString> skipped;
  for (int arg = 3; arg + 1 < argc; arg += 2)
    if (std::strcmp(argv[arg], "--skip") == 0) {
      const QStringList pair = QString::fromLocal8Bit(argv[arg + 1]).split('=');
      skipped[pair.value(0)] = pair.value(1);
    }
  const QString shots = ShotsFolder(argv[2]);

  TfrmMain window;
  OpenReadingWindow(window);
  const QStringList folders = {FolderArgument(argv[1]), QDir::homePath()};
  TWalk walk(window, shots, folders);
  if (!walk.Prepare()) return 1;
  walk.Watch().OnSeen = [&shots](QWidget& seen, TOpenedWindow&) {
    if (seen.objectName() == "frmAbout") SaveWindow(seen, shots + "about-box.png");
  };
  walk.Set(stArticle);
  const std::vector<TCommand> commands = CollectCommands(window, [&walk](TSetting setting) { walk.Set(setting); }).Commands;

  std::vector<TResult> results;
  bool failed = false;
  for (const TCommand& command : commands) {
    TResult result;
    if (const auto skip = skipped.find(command.Name); skip != skipped.end())
      result = {skip->second.toUpper(), "the run ended in it; tried again without it", true};
    else
      result = walk.Try(command);
    std::printf("%-22s %-10s %-16s %s\n", qPrintable(command.Name), qPrintable(command.Caption), qPrintable(result.Outcome),
                qPrintable(result.Details));
    std::fflush(stdout);
    failed |= result.Failed;
    results.push_back(result);
    WriteReport(shots + "menu-walk.md", std::vector<TCommand>(commands.begin(), commands.begin() + results.size()), results);
  }
  walk.Restore();
  window.hide();
  EndAsProgram();
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // From the very start on, a crash or a hang names the command it happened in.
  for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(signal, OnFatalSignal);
  WatchHardDeadline();
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER [--skip NAME=REASON]...",
                      [&argc, argv] { return WalkCommands(argc, argv); });
}
