#pragma once
// The settings dialog: eight pages over a working copy of the settings in effect, written back
// into SystemParam only by OK. The per-kind and per-section parts (summary items, body and caption
// styles, text-table fonts) show one kind or section at a time and keep the others in the working
// copy (SettingsFonts.cpp).

#include "app/SettingsParams.h"
#include "foundation/CountedLists.h"
#include "foundation/GraphicUtils.h"
#include "foundation/StructureSettings.h"
#include "search/forms/SelectList.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QLineEdit>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;

// A read-only edit showing the product title in a settings font; a click, or entering it from the
// keyboard, asks for another font.
class TFontEdit : public QLineEdit {
 public:
  TFontEdit(QWidget* parent, const char* name, const char* hint, bool sizeEditable = true);
  TFontRecord Record;
  bool SizeEditable;
  std::function<void(TFontEdit*)> OnChoose;
  void SetRecord(const TFontRecord& record);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

// A panel showing a colour ($BBGGRR); a click, or entering it from the keyboard, asks for another.
class TColorPanel : public QFrame {
 public:
  TColorPanel(QWidget* parent, const char* name, const char* hint);
  int32_t Color = 0;
  std::function<void(TColorPanel*)> OnChoose;
  void SetColor(int32_t color);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};

// A titled group of options; the checked option's index is its value (-1 none).
struct TOptionGroup {
  QGroupBox* Box = nullptr;
  QButtonGroup* Buttons = nullptr;
  int Index() const;
  void SetIndex(int index);
};

// The choosers the dialog opens; tests answer them without showing anything.
struct TSettingsChoosers {
  std::function<int(const std::string& title, bool sizeEditable, TFontRecord& font)> Font;
  std::function<int(const std::string& title, int32_t& colour)> Color;
  std::function<int(TGraphicRef& picture)> Picture;
  std::function<int(TTextStrList& values, const TSelectListParam& param, TIntegerList& selection)> ListItems;
};

// One row of summary item on page 2: its label, indent list and font edit.
struct TSummaryRow {
  uint8_t Item = 0;
  QWidget* Panel = nullptr;
  QComboBox* Space = nullptr;
  TFontEdit* Font = nullptr;
};

// A fixed style row of the body or caption page: its caption and control names, and the sub-title
// style or catalogue level of the section it edits.
struct TStyleRowInfo {
  const char* Caption;  // "&" and the access key, then the style's name
  const char* FontName;
  const char* SpaceName;
  bool Catalog;
  int Index;
};

// One fixed style row of the body or caption page: font and indent list.
struct TStyleRow {
  TFontEdit* Font = nullptr;
  QComboBox* Space = nullptr;
};

class TfrmSystemParams : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSystemParams(QWidget* owner);

  TSystemParam Working;  // what the dialog edits
  TSettingsChoosers Choosers;

  QTabWidget* pcParameters;
  QWidget *tsBackground, *tsGaiYao, *tsContent, *tsNoteLines, *tsTuBiao, *tsSearchResults, *tsListParams,
      *tsOtherParams;
  QPushButton *btnOKay, *btnDefault, *btnCancel, *btnHelp;

  // 背景
  QLineEdit* meTextScale;
  QComboBox* cbFormatScale;
  QLineEdit* edtPDFScale;
  TColorPanel *pnlOddRowColor, *pnlEvenRowColor;
  TOptionGroup rgMusicStyle;
  QComboBox* cbSingleMusic;
  QLineEdit *edtRowSpace, *edtHorzEdge, *edtVertEdge;
  TOptionGroup rgBackStyle;
  QLabel* imgBackExample;

  // 概要
  QComboBox* cbArticleState;
  QLineEdit* edtGaiYaoItems;
  QCheckBox* ckGYItemName;
  TFontEdit* edtGYItemNameFont;
  QScrollArea* scbGaiYaoItems;
  std::vector<TSummaryRow> SummaryRows;
  std::vector<uint8_t> ChoosableItems;  // rows the kind on show can show

  // 正文: rows 子标引题, 子标副题, 一级 to 四级目录, 一级 to 四级子标题; then 段落.
  QComboBox* cbContentState;
  QScrollArea* scbContentItems;
  std::array<TStyleRow, 10> ContentRows;
  TFontEdit* edtDuanLuoFont;
  QLineEdit* meDuanLuoSpace;
  QCheckBox* ckFormatText;

  // 图说: rows 子标引题, 子标副题, 一级 to 四级子标题; then 段落.
  QComboBox* cbNoteState;
  std::array<TStyleRow, 6> CaptionRows;
  TFontEdit* edtTBDuanLuoFont;
  QLineEdit* meTBDuanLuoSpace;
  QCheckBox* ckSameMain;

  // 图表
  TFontEdit *edtInTableFont, *edtOutTableFont;
  QLineEdit* meLineWidth;
  TColorPanel* pnlLineColor;
  QCheckBox *ckPackLineTable, *ckTransparent;
  TColorPanel* pnlTransColor;
  QLineEdit *meAroundSpace, *meWXZoomScale, *meYXZoomScale, *mePictZoomScale;
  QGroupBox* gbZoomPicture;
  QLineEdit *meZoomWidth, *meZoomHeight, *meBorderWidth;
  TColorPanel* pnlZoomBorder;
  QComboBox* cbWXTableState;
  TFontEdit *edtWXDuanFont, *edtWXNoteFont;

  // 检索
  TOptionGroup rgSaveResult;
  QLineEdit* edtResultFile;
  TOptionGroup rgLocation, rgHLStyle;
  QGroupBox* gbHLColor;
  TColorPanel *pnlMatchFont, *pnlMatchBack;
  QCheckBox* ckListHighlight;
  std::array<QLineEdit*, 8> LogicEdits;  // edtLogicAnd ... edtLogicWhole

  // 列表
  TOptionGroup rgResultItem, rgResultDirect, rgNormalItem, rgNormalDirect, rgListDirect;
  QCheckBox* ckArticleCount;
  QGroupBox* gbThumbnail;
  TOptionGroup rgThumbnail;
  QGroupBox *gbThumbColor, *gbThumbPicture;
  TColorPanel* pnlThumbColor;
  QLabel* imgThumbPicture;
  QCheckBox* ckSingleArticle;
  TOptionGroup rgListStyle;

  // 其它
  QLineEdit* edtTempPath;
  TColorPanel *pnlSeledFont, *pnlSeledBack, *pnlSeledMatchFont, *pnlSeledMatchBack;
  QCheckBox* ckOnlySelect;
  TOptionGroup rgFormatStyle, rgFontState;
  QCheckBox *ckAutoHideIndex, *ckItemIndate;
  QLineEdit* edtItemIndate;
  QCheckBox* ckBatchContent;
  TColorPanel* pnlLinkColor;
  QCheckBox *ckLinkBold, *ckLinkItalic, *ckLinkUnderline, *ckLinkStrikeout, *ckRelated;
  TOptionGroup rgOpenLink;
  QCheckBox* ckEmptyNodeInfo;

  // Takes source (the default style for 默认) into the working copy: every page for
  // AllSettingsPages, else only the page's settings; then shows them on that page (or all).
  void LoadSettings(const TSystemParam& source, int page, TArticleState kind);
  // The controls of every page into the working copy, then the working copy into SystemParam.
  void StoreSettings();
  void btnDefaultClick();
  void FillMusicList();
  // The help topic of the page on show.
  std::string HelpTopic() const;

  // Number and mark edits: entering remembers the text, leaving checks it. False when it was
  // refused (the remembered text is back).
  void EnterEdit(QLineEdit* edit);
  bool LeaveScaleEdit(QLineEdit* edit);
  bool LeaveMarkEdit(int index);
  void cbSingleMusicChange();

  // The kind or section on show in each part (-1 none).
  int SummaryKindShown = -1, ContentSectionShown = -1, CaptionSectionShown = -1, TextTableSectionShown = -1;
  void ShowSummaryRows(int kind);
  void StoreSummaryRows(int kind);
  void ShowContentFonts(int section);
  void StoreContentFonts(int section);
  void ShowCaptionFonts(int section);
  void StoreCaptionFonts(int section);
  void ShowTextTableFonts(int section);
  void StoreTextTableFonts(int section);
  // Stores the rows on show, then lets the user choose the kind's shown summary items.
  void edtGaiYaoItemsEnter();

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Page building.
  void BuildBackgroundPage();
  void BuildSummaryPage();
  void BuildContentPage();
  void BuildCaptionPage();
  void BuildTablePage();
  void BuildSearchPage();
  void BuildListPage();
  void BuildOtherPage();
  void ConnectFontPartCombos();
  // The grid of a style page in box: headings, per style a label, font edit and indent list, then
  // the paragraph's label, font edit and number edit.
  QGridLayout* AddStyleGrid(QWidget* box, std::span<const TStyleRowInfo> infos, std::span<TStyleRow> rows,
                            TFontEdit*& paragraphFont, QLineEdit*& paragraphSpace, const char* paragraphFontName,
                            const char* paragraphSpaceName);
  QLabel* AddLabel(QWidget* parent, const char* caption, QWidget* buddy);
  QLineEdit* AddNumberEdit(QWidget* parent, const char* name, int places, const char* unit, bool isSigned);
  TFontEdit* AddFontEdit(QWidget* parent, const char* name, const char* hint, bool sizeEditable = true);
  TColorPanel* AddColorPanel(QWidget* parent, const char* name, const char* hint);
  QComboBox* AddIndentList(QWidget* parent, const char* name, const char* hint);
  TOptionGroup AddOptionGroup(QWidget* parent, const char* name, const char* title,
                              std::initializer_list<const char*> options);
  void FillPartCombos();

  // Controls of one page from and into the working copy (AllSettingsPages for every page).
  void ShowPage(int page);
  void StorePage(int page);
  void ShowBackgroundPage();
  void StoreBackgroundPage();
  void ShowTablePage();
  void StoreTablePage();
  void ShowSearchPage();
  void StoreSearchPage();
  void ShowListPage();
  void StoreListPage();
  void ShowOtherPage();
  void StoreOtherPage();
  // The part's combo keeps its selection (the body section when it has none) and shows it without
  // storing first.
  void RefreshSectionPart(QComboBox* combo, void (TfrmSystemParams::*show)(int));
  void UpdateEnabledStates();
  void ApplyItemNameRule();
  void ShowItemCountText();

  void ChooseFont(TFontEdit* edit);
  void ChooseColor(TColorPanel* panel);
  void DrawBackSample();
  void DrawThumbSample();
  void ChooseBackSample();
  void ChooseThumbPicture();

  QHash<QLineEdit*, QString> enteredText_;
  int lastTune_ = -1;  // the last single tune whose file was found
};

// Paints picture into canvas: kept at its size when it fits, else shrunk proportionally (by the
// smaller ratio, whole pixels); tiled from the top-left corner, or centred.
void DrawSamplePicture(QImage& canvas, const QImage& picture, bool tile);

// Opens the dialog on page (0 to 7) with kind shown first on the summary page; on 1 (OK) the
// settings are stored into SystemParam. Returns 1 stored, 2 abandoned.
int ShowSystemParams(int page, TArticleState kind);

// Appends to menu one item per page, captioned as the page and named prefix + page number, each
// calling open with its page.
void AddSettingsPageItems(QMenu* menu, const char* prefix, const std::function<void(int page)>& open);
