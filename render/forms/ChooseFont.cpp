/*
 * Lets the user edit a font record with a live sample. SelectFont runs the form modally:
 * LoadRecord copies the record into Sample and calls ChooseName, which rebuilds the size and
 * character set lists for the family. Later edits write straight into Sample, and those that
 * change the look call ShowSample. Sizes and Charsets run parallel to their widgets, so a row or
 * combo index picks the value from the vector; the two must be refilled together. While quiet_ is
 * set, signals caused by filling the controls do not alter Sample.
 */
#include "render/forms/ChooseFont.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/ChooseColor.h"
#include "render/forms/PrintHelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using platform::FormText;

namespace {

// The names are unique but the point values repeat, and the order matters. A search from the front
// finds the number first, 12 as "12", while one from the back finds the Chinese name, "小四". The
// values 42, 15, 7, 5 and 4 have a Chinese name only.
constexpr TFontSize kSizes[] = {
    {8, "8"},      {9, "9"},      {10, "10"},    {11, "11"},    {12, "12"},    {14, "14"},    {16, "16"},
    {18, "18"},    {20, "20"},    {22, "22"},    {24, "24"},    {26, "26"},    {28, "28"},    {36, "36"},
    {48, "48"},    {72, "72"},    {42, "初号"},  {36, "小初"},  {26, "一号"},  {24, "小一"},  {22, "二号"},
    {18, "小二"},  {16, "三号"},  {15, "小三"},  {14, "四号"},  {12, "小四"},  {11, "五号"},  {9, "小五"},
    {8, "六号"},   {7, "小六"},   {5, "七号"},   {4, "八号"},
};

struct TCharsetName {
  int Charset;
  const char* Name;
};
constexpr TCharsetName kCharsets[] = {
    {0, "西方语言"},   {1, "缺省"},     {2, "标准符号"}, {77, "Mac"},
    {128, "日语"},     {129, "朝鲜语"}, {130, "朝鲜语"}, {134, "中文简体(中国大陆)"},
    {136, "中文繁体(中国台湾)"},        {161, "希腊语"}, {162, "土耳其语"}, {163, "越南语"},
    {177, "希伯来语"}, {178, "阿拉伯语"}, {186, "波罗语族"}, {204, "西里尔字母"},
    {222, "泰国语"},   {238, "中欧语系"}, {255, "OEM/DOS"},
};

// The writing systems a family can cover, by the character set that stands for each.
struct TWritingCharset {
  QFontDatabase::WritingSystem System;
  int Charset;
};
// The order here is the order of the entries in cbCharSet. A set without a row, such as 1, is not
// offered for any family.
constexpr TWritingCharset kWritingCharsets[] = {
    {QFontDatabase::Latin, 0},         {QFontDatabase::Symbol, 2},        {QFontDatabase::Japanese, 128},
    {QFontDatabase::Korean, 129},      {QFontDatabase::SimplifiedChinese, 134},
    {QFontDatabase::TraditionalChinese, 136},                             {QFontDatabase::Greek, 161},
    {QFontDatabase::Vietnamese, 163},  {QFontDatabase::Hebrew, 177},      {QFontDatabase::Arabic, 178},
    {QFontDatabase::Cyrillic, 204},    {QFontDatabase::Thai, 222},
};

// Changes the bytes a to z only, independent of the locale. Both sides of a comparison must pass
// through it.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  // A text of blanks only has no first character to cut from, so it becomes empty.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Texts(const std::vector<TFontListEntry>& list) {
  std::vector<std::string> texts;
  for (const TFontListEntry& entry : list) texts.push_back(entry.Text);
  return texts;
}

}  // namespace

std::span<const TFontSize> FontSizeTable() { return kSizes; }

std::string CharsetName(int charset) {
  for (const TCharsetName& entry : kCharsets)
    if (entry.Charset == charset) return platform::Gbk(entry.Name);
  return platform::Gbk("未知语系");
}

// Entries are told apart by text, not by value, so 12 can be listed both as "12" and as "小四". For
// a repeated text the first value stays.
void AddFontListEntry(std::vector<TFontListEntry>& list, const std::string& text, int value) {
  if (std::none_of(list.begin(), list.end(), [&](const TFontListEntry& entry) { return entry.Text == text; }))
    list.push_back({text, value});
}

std::vector<TFontListEntry> FamilySizes(bool scalable, const std::vector<int>& ownSizes) {
  std::vector<TFontListEntry> list;
  if (scalable) {
    // The table names are all different, so the duplicate check drops nothing and all 32 sizes are
    // listed.
    for (const TFontSize& size : kSizes) AddFontListEntry(list, platform::Gbk(size.Name), size.Points);
    return list;
  }
  for (int points : ownSizes) {
    // The search from the front prefers the number: 12 is listed as "12", 15 as "小三" because the
    // table has no "15", and 13, which is not in the table, as "13".
    const auto named = std::find_if(std::begin(kSizes), std::end(kSizes),
                                    [points](const TFontSize& size) { return size.Points == points; });
    AddFontListEntry(list, named != std::end(kSizes) ? platform::Gbk(named->Name) : std::to_string(points), points);
  }
  return list;
}

// Searches from the back, so that the Chinese name wins where a size is listed twice: in the full
// table, 12 gives row 25, "小四", and not row 4.
int LastEntryWithValue(const std::vector<TFontListEntry>& list, int value) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[static_cast<size_t>(i)].Value == value) return i;
  return -1;
}

int FirstEntryStartingWith(const std::vector<std::string>& texts, const std::string& typed) {
  // An empty or blank text gives an empty key, which matches entry 0 of any list that is not
  // empty; here -1 means that nothing fits. In the full size table "1" gives row 2, "10", and "16"
  // gives row 6.
  const std::string key = Upper(Trimmed(typed));
  for (size_t i = 0; i < texts.size(); ++i)
    if (Upper(texts[i]).compare(0, key.size(), key) == 0) return static_cast<int>(i);
  return -1;
}

// Walks the table rather than the systems Qt reports, so the result follows the table's order and
// systems without a row are left out.
std::vector<int> FamilyCharsets(const QString& family) {
  std::vector<int> charsets;
  const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
  for (const TWritingCharset& entry : kWritingCharsets)
    if (systems.contains(entry.System)) charsets.push_back(entry.Charset);
  return charsets;
}

TfrmFontParams::TfrmFontParams(QWidget* owner) : QDialog(owner) {
  setObjectName("frmFontParams");
  setWindowTitle(FormText("字体设置"));
  edtFontName = Named(new QLineEdit(this), "edtFontName");
  edtFontName->setGeometry(12, 12, 200, 24);
  lbFontName = Named(new QListWidget(this), "lbFontName");
  lbFontName->setGeometry(12, 40, 200, 200);
  lbFontName->addItems(QFontDatabase::families());
  gbFontSize = Named(new QGroupBox(FormText("&S大小"), this), "gbFontSize");
  gbFontSize->setGeometry(222, 4, 110, 240);
  edtFontSize = Named(new QLineEdit(gbFontSize), "edtFontSize");
  edtFontSize->setGeometry(8, 20, 94, 24);
  lbFontSize = Named(new QListWidget(gbFontSize), "lbFontSize");
  lbFontSize->setGeometry(8, 48, 94, 184);
  cbCharSet = Named(new QComboBox(this), "cbCharSet");
  cbCharSet->setGeometry(12, 250, 200, 24);
  cbCharSet->setMaxVisibleItems(8);
  // The references let the loop store the new check boxes in their members.
  const struct {
    QCheckBox*& box;
    const char* name;
    const char* caption;
    uint8_t bit;
  } boxes[] = {{ckBold, "ckBold", "&B粗体", fsBold},
               {ckItalic, "ckItalic", "&I斜体", fsItalic},
               {ckUnderline, "ckUnderline", "&U下划线", fsUnderline},
               {ckStrikeout, "ckStrikeout", "&K删除线", fsStrikeOut}};
  int x = 222;
  for (const auto& b : boxes) {
    b.box = Named(new QCheckBox(FormText(b.caption), this), b.name);
    b.box->setGeometry(x, 250, 80, 24);
    x += 82;
    // Copied because the lambda outlives the array, which ends with the constructor.
    const uint8_t bit = b.bit;
    connect(b.box, &QCheckBox::toggled, this, [this, bit](bool on) { StyleClicked(bit, on); });
  }
  memSample = Named(new QPlainTextEdit(this), "memSample");
  memSample->setReadOnly(true);
  memSample->setGeometry(12, 282, 448, 90);
  memSample->setPlainText("ABCDEFabcde12345\n" + platform::ToQString(ConvertText(ProductTitle, csSimplified)));
  btnFontColor = Named(new QPushButton(FormText("&L颜色"), this), "btnFontColor");
  btnOK = Named(new QPushButton(FormText("&O确定"), this), "btnOK");
  btnCancel = Named(new QPushButton(FormText("&X放弃"), this), "btnCancel");
  btnHelp = Named(new QPushButton(FormText("&H帮助"), this), "btnHelp");
  btnOK->setDefault(true);  // Enter in the size box confirms, never the colour chooser
  QPushButton* buttons[] = {btnOK, btnCancel, btnFontColor, btnHelp};
  for (int i = 0; i < 4; ++i) buttons[i]->setGeometry(380, 12 + 32 * i, 80, 26);
  setFixedSize(560, 384);

  // Connected after the families have been added, so filling the list does not choose one.
  connect(lbFontName, &QListWidget::currentTextChanged, this, [this](const QString& family) {
    if (!quiet_ && !family.isEmpty()) ChooseName(family);
  });
  connect(lbFontSize, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!quiet_) ChooseSize(row);
  });
  connect(edtFontName, &QLineEdit::textEdited, this, [this](const QString& text) {
    std::vector<std::string> names;
    for (int i = 0; i < lbFontName->count(); ++i) names.push_back(platform::FromQString(lbFontName->item(i)->text()));
    const int row = FirstEntryStartingWith(names, platform::FromQString(text));
    // The row change emits currentTextChanged, which runs ChooseName. That leaves edtFontName
    // alone, so the user's typing is not overwritten.
    if (row >= 0) lbFontName->setCurrentRow(row);
  });
  connect(edtFontSize, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int row = FirstEntryStartingWith(Texts(Sizes), platform::FromQString(text));
    if (row < 0) return;
    {
      // Without the blocker ChooseSize would run and put the full entry into the box while the
      // user is still typing: "1" would turn into "10" at once. The value is therefore stored here
      // directly.
      const QSignalBlocker blocker(lbFontSize);
      lbFontSize->setCurrentRow(row);
    }
    Sample.Size = Sizes[static_cast<size_t>(row)].Value;
    ShowSample();
  });
  connect(cbCharSet, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Index -1 means that no entry is selected; Sample then keeps its character set.
    if (!quiet_ && index >= 0 && index < static_cast<int>(Charsets.size()))
      Sample.Charset = static_cast<uint8_t>(Charsets[static_cast<size_t>(index)].Value);
  });
  connect(btnFontColor, &QPushButton::clicked, this, [this] {
    int32_t colour = Sample.Color;
    // The tool tip holds the title given to SelectFont, which becomes the first part of the colour
    // chooser's title.
    if (SelectColor(platform::FromQString(toolTip()) + platform::Gbk("的颜色"), colour) == 1) {
      Sample.Color = colour;
      ShowSample();
    }
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::FontSettings);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
}

// Escape and closing the window give the same result as btnCancel.
void TfrmFontParams::reject() { done(2); }

// Builds the font with the same call and arguments as SelectFont uses on OK, so the sample shows
// the font from which the result is taken. The colour is not part of a QFont and goes through the
// palette.
void TfrmFontParams::ShowSample() {
  TColoredFont font;
  AssignFontFromRecord(font, Sample, false, 1);
  memSample->setFont(font.Font);
  QPalette palette = memSample->palette();
  palette.setColor(QPalette::Text, font.Color);
  memSample->setPalette(palette);
}

void TfrmFontParams::StyleClicked(uint8_t bit, bool on) {
  if (quiet_) return;
  // Sets or clears the one bit and leaves the other styles as they are.
  Sample.Style = static_cast<uint8_t>(on ? Sample.Style | bit : Sample.Style & ~bit);
  ShowSample();
}

void TfrmFontParams::LoadRecord(const TFontRecord& record) {
  // Sample must be filled first: ChooseName, called at the end, selects the size and character set
  // that it finds there.
  Sample = record;
  quiet_ = true;
  ckBold->setChecked(record.Style & fsBold);
  ckItalic->setChecked(record.Style & fsItalic);
  ckUnderline->setChecked(record.Style & fsUnderline);
  ckStrikeout->setChecked(record.Style & fsStrikeOut);
  quiet_ = false;
  const QString name = platform::ToQString(record.Name);
  edtFontName->setText(name);
  // MatchFixedString compares the whole name without regard to letter case.
  const QList<QListWidgetItem*> found = lbFontName->findItems(name, Qt::MatchFixedString);
  if (!found.isEmpty()) {
    // Without the blocker the new row would run ChooseName once through the signal and again
    // below. The direct call is needed because a family that is not in the list selects no row,
    // yet its name must stay in Sample.
    const QSignalBlocker blocker(lbFontName);
    lbFontName->setCurrentItem(found.first());
  }
  ChooseName(name);
}

void TfrmFontParams::ChooseName(const QString& family) {
  Sample.Name = platform::FromQString(family);
  std::vector<int> own;
  for (int points : QFontDatabase::pointSizes(family)) own.push_back(points);
  // A family that reports no sizes of its own is treated as scalable, so the size list is never
  // empty.
  Sizes = FamilySizes(QFontDatabase::isSmoothlyScalable(family) || own.empty(), own);
  Charsets.clear();
  for (int charset : FamilyCharsets(family)) AddFontListEntry(Charsets, CharsetName(charset), charset);
  // Adding the first item to an empty combo box makes it current. Without the flag that signal
  // would replace Sample.Charset by the family's first set before the lookup below reads it.
  quiet_ = true;
  lbFontSize->clear();
  for (const TFontListEntry& entry : Sizes) lbFontSize->addItem(platform::ToQString(entry.Text));
  cbCharSet->clear();
  for (const TFontListEntry& entry : Charsets) cbCharSet->addItem(platform::ToQString(entry.Text));
  // With no matching entry the row becomes -1 and nothing is selected. Sample.Size stays, and the
  // edit box shows it as a plain number.
  const int size = LastEntryWithValue(Sizes, Sample.Size);
  lbFontSize->setCurrentRow(size);
  cbCharSet->setCurrentIndex(LastEntryWithValue(Charsets, Sample.Charset));
  quiet_ = false;
  edtFontSize->setText(size >= 0 ? platform::ToQString(Sizes[static_cast<size_t>(size)].Text)
                                 : QString::number(Sample.Size));
  ShowSample();
}

void TfrmFontParams::ChooseSize(int row) {
  if (row < 0 || row >= static_cast<int>(Sizes.size())) return;
  // setText does not emit textEdited, so the size handler is not started again.
  edtFontSize->setText(platform::ToQString(Sizes[static_cast<size_t>(row)].Text));
  Sample.Size = Sizes[static_cast<size_t>(row)].Value;
  ShowSample();
}

int SelectFont(const std::string& title, bool sizeEditable, TFontRecord& font) {
  TfrmFontParams form(QApplication::activeWindow());
  if (!title.empty()) {
    form.setWindowTitle(platform::ToQString(title));
    form.setToolTip(platform::ToQString(title));
  }
  // Disables the size controls only; the size is still loaded, shown in the sample and passed
  // through on OK.
  form.gbFontSize->setEnabled(sizeEditable);
  form.LoadRecord(font);
  const int result = form.exec();
  if (result == 1) {
    TColoredFont chosen;
    // The result goes through a real font rather than being copied from Sample, so the record
    // describes the font as it was built.
    AssignFontFromRecord(chosen, form.Sample, false, 1);
    AssignRecordFromFont(font, chosen);
    // Set after AssignRecordFromFont, so that the set chosen in the form is the one the caller
    // gets.
    font.Charset = form.Sample.Charset;
  }
  return result;
}
