/*
 * Edits the creation properties of a new data group: size limit, minor version, compression and
 * search dictionary. EditGroupProperties loads them with SetProperties, runs the dialog and reads
 * them back with GetProperties only after OK, so a cancel leaves the caller's values untouched.
 * The size is held in bytes but shown in whole megabytes, and its limit is tested when the field
 * loses the focus.
 */
#include "production/forms/GroupPropertiesForm.h"

#include "foundation/MsgDlg.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

// The combo box lists the minors from this one down to 0, so index and minor add up to 13: minor
// 13 is index 0 and minor 11 is index 2. SetProperties and GetProperties both rely on that.
constexpr int kNewestMinor = 13;
// 2000 shifted left by 20 is 2097152000, which still fits a signed 32-bit number. The field could
// hold 9999, whose bytes would not fit even an unsigned one.
constexpr int kLargestMegabytes = 2000;
// The edit holds four digits of megabytes and " 兆字节".
constexpr int kMegabyteDigits = 4;

}  // namespace

TfrmGroupProp::TfrmGroupProp(QWidget* owner) : QDialog(owner) {
  setObjectName("frmGroupProp");
  setWindowTitle(FormText("新数据组属性"));
  setToolTip(FormText("新数据组属性"));

  lblFileSize = new QLabel(FormText("&S文件最大容量："), this);
  edtFileSize = new QLineEdit(this);
  lblDataMinor = new QLabel(FormText("&M输出子版本号："), this);
  cbDataMinor = new QComboBox(this);
  ckCompress = new QCheckBox(FormText("&R压缩数据内容"), this);
  ckDictionary = new QCheckBox(FormText("&D创建检索字典"), this);
  btnOKay = new QPushButton(FormText("&O确定"), this);
  btnCancel = new QPushButton(FormText("&X放弃"), this);
  btnHelp = new QPushButton(FormText("&H帮助"), this);
  const std::pair<QWidget*, const char*> names[] = {
      {lblFileSize, "lblFileSize"}, {edtFileSize, "edtFileSize"}, {lblDataMinor, "lblDataMinor"},
      {cbDataMinor, "cbDataMinor"}, {ckCompress, "ckCompress"},   {ckDictionary, "ckDictionary"},
      {btnOKay, "btnOKay"},         {btnCancel, "btnCancel"},     {btnHelp, "btnHelp"}};
  for (const auto& [widget, name] : names) widget->setObjectName(name);

  lblFileSize->setToolTip(FormText("输出的数据文件的最大字节数"));
  edtFileSize->setToolTip(FormText("输出的数据文件的最大字节数"));
  lblDataMinor->setToolTip(FormText("输出的数据组的子版本号"));
  cbDataMinor->setToolTip(FormText("输出的数据组的子版本号"));
  ckCompress->setToolTip(FormText("压缩数据内容"));
  ckDictionary->setToolTip(FormText("创建检索字典文件"));
  btnOKay->setToolTip(FormText("保存参数并退出"));
  btnCancel->setToolTip(FormText("不保存参数，退出"));
  btnHelp->setToolTip(FormText("关于设置数据组属性的帮助信息"));

  // Up to four digits, blank when absent, then the unit.
  edtFileSize->setInputMask("0000" + FormText(" 兆字节") + "; ");
  lblFileSize->setBuddy(edtFileSize);
  lblDataMinor->setBuddy(cbDataMinor);
  // Newest first, as the index arithmetic in SetProperties and GetProperties expects.
  for (int minor = kNewestMinor; minor >= 0; --minor)
    cbDataMinor->addItem(ToQString(FormatString("%8d", {int64_t(minor)})));
  btnOKay->setDefault(true);
  btnHelp->setEnabled(HelpUsable());

  auto* fields = new QGridLayout;
  fields->addWidget(lblFileSize, 0, 0);
  fields->addWidget(edtFileSize, 0, 1);
  fields->addWidget(lblDataMinor, 1, 0);
  fields->addWidget(cbDataMinor, 1, 1);
  fields->addWidget(ckCompress, 2, 0, 1, 2);
  fields->addWidget(ckDictionary, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {btnOKay, btnCancel, btnHelp}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  connect(btnOKay, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  // The clicked signal comes from the user and not from setChecked, so loading properties without
  // a dictionary raises no warning.
  connect(ckDictionary, &QCheckBox::clicked, this, [this] { ckDictionaryClick(); });
  // The size field is watched for its focus changes, the labels for mouse clicks.
  for (QObject* watched : {static_cast<QObject*>(edtFileSize), static_cast<QObject*>(lblFileSize),
                           static_cast<QObject*>(lblDataMinor)})
    watched->installEventFilter(this);

  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
}

void TfrmGroupProp::SetProperties(const TGroupProperties& properties) {
  ckCompress->setChecked(properties.Compress != 0);
  ckDictionary->setChecked(properties.MakeDictionary != 0);
  // A minor above 13 is shown as 13, since a negative index would leave the combo box without a
  // selection.
  cbDataMinor->setCurrentIndex(kNewestMinor - std::min<int>(properties.DataMinor, kNewestMinor));
  // Bytes below a whole megabyte are dropped: 1500000 shows as 1 and comes back from GetProperties
  // as 1048576.
  const std::string megabytes = IntToRadix(int32_t(properties.MaxFileSize >> 20), kMegabyteDigits, ' ', 10);
  edtFileSize->setText(ToQString(megabytes) + FormText(" 兆字节"));
}

void TfrmGroupProp::GetProperties(TGroupProperties& properties) const {
  properties.Compress = ckCompress->isChecked() ? 1 : 0;
  properties.MakeDictionary = ckDictionary->isChecked() ? 1 : 0;
  // Without a selection the index is -1, which counts as 0 and so gives the newest minor.
  properties.DataMinor = uint16_t(kNewestMinor - std::max(cbDataMinor->currentIndex(), 0));
  const int32_t megabytes = RadixToInt(platform::FromQString(edtFileSize->displayText()), 0, ' ', 10);
  // Negative values become 0 before the conversion to unsigned, which would otherwise turn them
  // into huge sizes.
  properties.MaxFileSize = uint32_t(std::max(megabytes, 0)) << 20;
}

bool TfrmGroupProp::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the event before the field does and passes it on afterwards, so the field
  // still handles its own focus.
  if (watched == edtFileSize && event->type() == QEvent::FocusIn) edtFileSizeEnter();
  if (watched == edtFileSize && event->type() == QEvent::FocusOut) edtFileSizeExit();
  if (event->type() == QEvent::MouseButtonPress) {
    // Qt moves the focus to a buddy for the shortcut key only; this does the same for a click on
    // the label.
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->buddy()) label->buddy()->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

// Plain F1 is consumed even when help is not available; with a modifier it goes to the dialog like
// any other key.
void TfrmGroupProp::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    if (btnHelp->isEnabled()) btnHelp->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Keeps the text the field had on entry for edtFileSizeExit: with 650 on entry and 3000 typed,
// leaving the field brings 650 back.
void TfrmGroupProp::edtFileSizeEnter() { EnteredText = platform::FromQString(edtFileSize->displayText()); }

// More than 2000 MB cannot be addressed in a data file: the previous text comes back.
void TfrmGroupProp::edtFileSizeExit() {
  if (RadixToInt(platform::FromQString(edtFileSize->displayText()), 0, ' ', 10) <= kLargestMegabytes) return;
  const int answer = ShowMessageBox(Gbk("输出的数据文件最大不能超过2000兆字节。"), mtError, mbRetry | mbIgnore);
  // Restored for both answers; Retry only adds the return to the field. The text must be back
  // before setFocus, because the focus event stores it as the new EnteredText.
  edtFileSize->setText(ToQString(EnteredText));
  if (answer == mrRetry) edtFileSize->setFocus();
}

// The click has already changed the box, so unticked means the user has just switched the
// dictionary off. Cancel ticks it again; switching it on asks nothing.
void TfrmGroupProp::ckDictionaryClick() {
  if (ckDictionary->isChecked()) return;
  if (ShowMessageBox(Gbk("警告：不创建检索字典将不能检索标题和正文等文字型项目。"), mtWarning,
                     mbOK | mbCancel) == mrCancel)
    ckDictionary->setChecked(true);
}

void TfrmGroupProp::btnHelpClick() { ShowHelpTopic(THelpTopic::GroupProperties); }

// Returns mrOk or mrCancel, not the codes of QDialog. The caller's structure serves as input and
// output and is written only on mrOk.
int EditGroupProperties(TGroupProperties& properties) {
  TfrmGroupProp form(nullptr);
  form.SetProperties(properties);
  const int result = form.exec() == QDialog::Accepted ? mrOk : mrCancel;
  if (result == mrOk) form.GetProperties(properties);
  return result;
}
