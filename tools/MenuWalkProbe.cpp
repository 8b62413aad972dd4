/*
 * Turns what a user can observe of the reading window into a map from part name to bytes, so that
 * two maps taken around a command show which parts it changed. Beside that, a timer-driven watch
 * deals with the windows the command opens: its ticks arrive through the event loop that a modal
 * window or menu runs, so it works while the command itself is blocked. Begin must come before the
 * command and End after it. In between, Tick finds the open window, Handle waits until it has
 * drawn and has it photographed, and Close tries harder each time. Opened and recorded_ grow in
 * step, one entry per window.
 */
#include "tools/MenuWalkProbe.h"

#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/RunModal.h"
#include "app/UnitMain.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/MessageDialog.h"
#include "tools/ProgramShots.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

namespace {

const char* const kReaderPicture = "reader picture";
const char* const kIndexPicture = "index picture";

// Sorted because widget and directory listings come in no fixed order, and a mere reordering must
// not count as a change. Duplicates stay, so a second identical line still shows.
QByteArray Joined(QStringList lines) {
  lines.sort();
  return lines.join('\n').toUtf8();
}

// Renders the widget itself rather than the screen, so a window lying over it does not alter the
// hash. A null or hidden widget gives empty bytes, which compare equal to each other. MD5 serves
// only to tell pictures apart.
QByteArray PictureHash(QWidget* widget) {
  if (!widget || !widget->isVisible()) return {};
  const QImage image = widget->grab().toImage();
  return QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()), QCryptographicHash::Md5);
}

QString Describe(const QWidget& widget) {
  return QString("%1|%2|%3").arg(widget.metaObject()->className(), widget.objectName(), widget.windowTitle());
}

// The windows shown beside the reading window; tool tips come and go with the mouse.
QStringList OtherWindows(const TfrmMain& window) {
  QStringList shown;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != &window && widget->isVisible() && widget->windowType() != Qt::ToolTip) shown << Describe(*widget);
  return shown;
}

// The contents are not read: path, size and modification time stand for a file. Only files are
// listed, so a new empty folder makes no difference.
QByteArray FilesUnder(const QStringList& folders) {
  QStringList files;
  for (const QString& folder : folders) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo info = it.nextFileInfo();
      files << QString("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
  }
  return Joined(files);
}

QByteArray ListingOf(TfrmMain& window) {
  const TItemList& list = *window.List;
  // The node addresses are compared as identities and mean nothing outside this run. The current
  // cell is packed into one number: row 12, column 3 gives 12003, and no current cell gives -1 *
  // 1000 - 1 = -1001.
  QString text = QString("node %1 tree %2 kind %3 rows %4 ticked %5 current %6\n")
                     .arg(reinterpret_cast<quintptr>(window.Index->CurrentIndexNode))
                     .arg(reinterpret_cast<quintptr>(window.Index->CurrentTreeNode))
                     .arg(list.ListRows.Kind)
                     .arg(list.ListRows.Count)
                     .arg(list.CheckedCount)
                     .arg(list.sgListView->currentIndex().row() * 1000 + list.sgListView->currentIndex().column());
  // Item 17 of group 3 becomes "3/17 ", or "3/17+ " when ticked. The rows are left unsorted, so a
  // new sort order of the list counts as a change.
  for (const TRowInformation& row : list.ListRows.Rows)
    text += QString("%1/%2%3 ").arg(row.GroupId).arg(row.ItemNo).arg(row.Checked ? "+" : "");
  return text.toUtf8();
}

QByteArray ReadingOf(const TfrmMain& window) {
  QString text;
  for (const TKindView& view : window.KindViews)
    text += QString("%1/%2 row %3 hits %4; ").arg(view.GroupId).arg(view.ItemNo).arg(view.ListRow).arg(view.HitCount);
  return text.toUtf8();
}

QByteArray ChecksOf(const TfrmMain& window, const QAction* tried) {
  QStringList checks;
  // The position in this list keeps actions without an object name apart. Skipping the tried
  // action leaves the positions of the others as they were.
  const QList<QAction*> actions = window.findChildren<QAction*>();
  for (int index = 0; index < actions.size(); ++index)
    if (actions[index]->isCheckable() && actions[index] != tried)
      checks << QString("%1#%2 %3").arg(actions[index]->objectName()).arg(index).arg(actions[index]->isChecked());
  return checks.join('\n').toUtf8();
}

// The named controls of the reading window that are shown: panes, buttons, tool panels.
QByteArray ShownControlsOf(const TfrmMain& window) {
  // isVisible is false for a control whose parent is hidden, so turning to another tab page
  // changes this part too. Names beginning with "qt_" belong to Qt's internal widgets.
  QStringList shown;
  for (const QWidget* widget : window.findChildren<QWidget*>())
    if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_") && widget->isVisible())
      shown << widget->objectName();
  return Joined(shown);
}

QByteArray StatusOf(const TfrmMain& window) {
  QStringList texts = {window.sbStatus->currentMessage()};
  for (const QLabel* panel : window.StatusPanels) texts << panel->text();
  return texts.join('\n').toUtf8();
}

// The texts of the boxes (the tool panels', the search conditions') and the auto-reading speed.
QByteArray BoxesOf(const TfrmMain& window) {
  QStringList texts = {QString("speed %1").arg(window.tkbAutoScroll->value())};
  for (const QLineEdit* box : window.findChildren<QLineEdit*>())
    if (!box->objectName().isEmpty()) texts << box->objectName() + "=" + box->text();
  for (const QComboBox* box : window.findChildren<QComboBox*>())
    if (!box->objectName().isEmpty()) texts << box->objectName() + "=" + box->currentText();
  return Joined(texts);
}

QByteArray ClipboardOf() {
  // Formats other than text and HTML count by their name only, not by their data.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return {};
  return (data->formats().join(',') + '\n' + data->text()).toUtf8() + data->data("text/html");
}

}  // namespace

// Every part is set on every call, empty where there is nothing to tell, so that two observations
// have the same keys; ChangedParts and PicturesSteady rely on this.
TObservedState ObserveState(TfrmMain& window, const QStringList& folders, const QAction* tried) {
  TObservedState state;
  const QWidget* focus = QApplication::focusWidget();
  state["windows"] = Joined(OtherWindows(window));
  state["reading window shown"] = window.isVisible() ? "yes" : "no";
  state["title"] = window.windowTitle().toUtf8();
  state["pages"] = QString("%1 %2").arg(window.pcViewer->currentIndex()).arg(window.pcTreeList->currentIndex()).toUtf8();
  state["list"] = ListingOf(window);
  state["items read"] = ReadingOf(window);
  state["check marks"] = ChecksOf(window, tried);
  state["controls shown"] = ShownControlsOf(window);
  const std::vector<uint8_t> settings = SystemParamPlainBytes(SystemParam);
  // This QByteArray constructor copies the bytes, so the part outlives the local vector.
  state["settings"] = QByteArray(reinterpret_cast<const char*>(settings.data()), static_cast<qsizetype>(settings.size()));
  state["status bar"] = StatusOf(window);
  state["boxes"] = BoxesOf(window);
  state["clipboard"] = ClipboardOf();
  state["files"] = FilesUnder(folders);
  state["focus"] = focus ? Describe(*focus).toUtf8() : QByteArray();
  state[kReaderPicture] = PictureHash(window.pcViewer->currentWidget());
  state[kIndexPicture] = PictureHash(window.pcTreeList);
  return state;
}

// Walks the parts of `after`: one missing from `before` counts as changed, while one found only in
// `before` is not reported. The names come out in the map's key order.
QStringList ChangedParts(const TObservedState& before, const TObservedState& after, bool withPictures) {
  QStringList changed;
  for (const auto& [part, bytes] : after) {
    if (!withPictures && (part == kReaderPicture || part == kIndexPicture)) continue;
    const auto was = before.find(part);
    if (was == before.end() || was->second != bytes) changed << part;
  }
  return changed;
}

// at() throws when a picture part is missing, so both states must come from ObserveState. A
// picture hidden both times is empty both times and counts as steady.
bool PicturesSteady(const TObservedState& first, const TObservedState& second) {
  return first.at(kReaderPicture) == second.at(kReaderPicture) && first.at(kIndexPicture) == second.at(kIndexPicture);
}

// ---- The watch ----

namespace {

// The waits below are checked only on a tick, so each can run over by about this long.
constexpr int kTickMs = 100;
// How long a window stays up before it is photographed and closed: a browser needs longer.
int DrawingTimeMs(const QWidget& window) { return window.findChild<QWebEngineView*>() ? 3000 : 700; }
// Between attempts to close a window that stays.
constexpr int kRetryMs = 600;

// Letters and digits of any script stay, Chinese ones included; "File/Open" becomes "File_Open".
QString SafeFileName(QString name) {
  for (QChar& c : name)
    if (!c.isLetterOrNumber() && c != '-' && c != '_') c = '_';
  return name;
}

}  // namespace

// The timer is a child of the watch and stands still until Begin. The window is held by reference
// and must outlive the watch.
TModalWatch::TModalWatch(QString shots, TfrmMain& window)
    : shots_(std::move(shots)), window_(window), timer_(new QTimer(this)) {
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, &TModalWatch::Tick);
}

void TModalWatch::Begin(const QString& name, int limitMs) {
  name_ = name;
  limitMs_ = limitMs;
  Opened.clear();
  recorded_.clear();
  OverTime = false;
  // With no current window, the first one Tick meets counts as new, which also resets attempts_
  // and its clock.
  current_ = nullptr;
  clock_.start();
  timer_->start();
}

void TModalWatch::End() {
  // Read before the clean-up, so closing leftovers does not count as the command's time.
  ElapsedMs = static_cast<int>(clock_.elapsed());
  timer_->stop();
  // Windows the command opened without a modal run of their own stay up: record and close them.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == &window_ || !widget->isVisible() || widget->windowType() == Qt::ToolTip) continue;
    // A window already seen by Tick keeps its record. One first met here gets a record without a
    // screenshot, and OnSeen is not called for it.
    Record(*widget);
    widget->close();
    // A window may refuse its close event; hiding does not ask.
    if (widget->isVisible()) widget->hide();
  }
}

// Finds the window's record or adds one, so it may be called repeatedly. The reference points into
// Opened and holds only until the next window is added.
TOpenedWindow& TModalWatch::Record(QWidget& window) {
  for (size_t index = 0; index < recorded_.size(); ++index)
    if (recorded_[index] == &window) return Opened[index];
  TOpenedWindow record{window.metaObject()->className(), window.objectName(), window.windowTitle(), {}, {}};
  if (auto* box = qobject_cast<TfrmMessageDialog*>(&window)) record.Text = box->lblMessage->text();
  if (auto* menu = qobject_cast<QMenu*>(&window)) {
    QStringList items;
    for (const QAction* item : menu->actions()) items << item->text();
    record.Text = items.join(" | ");
  }
  // The same index must serve both vectors. The QPointer turns null when its window is destroyed,
  // so a later window at the same address gets a record of its own.
  recorded_.push_back(&window);
  Opened.push_back(record);
  return Opened.back();
}

void TModalWatch::Tick() {
  // Passing the limit does not stop the command; it only drops the drawing wait before the first
  // attempt to close a window. The flag keeps the message to one per command.
  if (!OverTime && clock_.elapsed() > limitMs_) {
    OverTime = true;
    std::fprintf(stderr, "%s: still running after %d ms, closing what is open\n", qPrintable(name_), limitMs_);
  }
  // A menu can be open over a dialog and takes the input first, so it has to go before the dialog.
  QWidget* open = QApplication::activePopupWidget();
  if (!open) open = QApplication::activeModalWidget();
  if (!open) return;
  // A dialog uncovered when a box above it closes also comes through here: its wait and attempts
  // start afresh, but Record finds its old entry.
  if (open != current_) {
    current_ = open;
    currentSince_.start();
    attempts_ = 0;
    Record(*open);
    return;
  }
  Handle(*open);
}

// With 700 ms to draw, Esc comes after about 700 ms, the second attempt after 600 + 700 = 1300 and
// the third after 1900, all counted from when the window became current.
void TModalWatch::Handle(QWidget& window) {
  const int waited = static_cast<int>(currentSince_.elapsed());
  if (attempts_ == 0 && waited < DrawingTimeMs(window) && !OverTime) return;
  if (attempts_ == 0) {
    TOpenedWindow& record = Record(window);
    // A window that became current again already has its Shot and is not photographed twice. Menus
    // are recorded by their item texts alone.
    if (record.Shot.isEmpty() && window.isWindow() && !qobject_cast<QMenu*>(&window)) {
      record.Shot = "walk-" + SafeFileName(name_) + (Opened.size() > 1 ? QString("-%1").arg(Opened.size()) : "") + ".png";
      SaveWindow(window, shots_ + record.Shot);
    }
    if (OnSeen) OnSeen(window, record);
  }
  if (attempts_ > 0 && waited < kRetryMs * attempts_ + DrawingTimeMs(window)) return;
  // Close receives the number before the increment: 0 for Esc, 1 for reject or close, 2 and above
  // for hiding.
  Close(window, attempts_++);
}

// First Esc, as a user closes a dialog or a menu; then reject or close; then hide, which ends every
// modal run of the program.
void TModalWatch::Close(QWidget& window, int attempt) {
  Record(window).CloseAttempts = attempt + 1;
  if (attempt == 0) {
    // The key goes where a real one would, to the focused control; if that ignores it, Qt passes
    // it up through the parents to the window.
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  } else if (attempt == 1) {
    if (auto* dialog = qobject_cast<QDialog*>(&window)) dialog->reject();
    else SetModalResult(&window, mrCloseBox);
  } else {
    window.hide();
  }
}
