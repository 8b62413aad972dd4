/*
 * Fills a data group with an invented newspaper archive. Fixed word lists, drawn pictures and text
 * built from the caller's passages become articles, pictures, tables, adverts and page images,
 * issue by issue, all through one TDataMaker. WriteSampleArchive builds a TArchiveWriter, whose
 * Write prepares trees, glyphs and reusable pictures, opens the output, stores the button, writes
 * the issues and then finishes the list file and the item kinds. Records refer to each other by
 * number, and a record's number is the count of its kind just before it is added, so the order of
 * the Add calls decides whether those references hold.
 */
#include "tools/SampleArchive.h"

#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "tools/SampleContent.h"
#include "webout/WebServer.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>

using platform::Gbk;

namespace samples {

TArchivePlan SmallArchive() { return TArchivePlan(); }

// A year of daily-sized issues: 365 issues of 16 pages make 5840 pages, and 17 articles a page
// make 99280 articles. Every fourth page has an advert and each first page a table, which gives
// 1460 adverts and 365 tables.
TArchivePlan LargeArchive() {
  TArchivePlan plan;
  plan.Issues = 365;
  plan.PagesPerIssue = 16;
  plan.ArticlesPerPage = 17;
  plan.ArticleBytes = 4000;
  plan.PageFiles = false;  // a PDF of every page would only measure the PDF writer
  return plan;
}

namespace {

// Used to turn distances from the top of the page into PDF coordinates, which count up from the
// foot.
constexpr int kA4Height = 842;  // points

// A link of a page PDF: its box in points from the page's top left, and its address.
struct TPageLink {
  // Top is less than Bottom here, since y runs down the page; AppendPageLinks swaps and flips them
  // when it writes the rectangle.
  int Left, Top, Right, Bottom;
  // Written between the parentheses of a PDF string as it is, without escaping, so it must hold no
  // backslash or unbalanced parenthesis.
  std::string Address;
};

// Adds link annotations to the one page of a PDF that QPdfWriter wrote, as an update appended to
// the file: the annotations, the page's annotation array (the writer gives every page one, empty)
// again with them, a cross-reference section for these objects and a trailer that points back at
// the writer's.
bool AppendPageLinks(const QString& file, const std::vector<TPageLink>& links) {
  // Nothing already in the file is changed. The bytes are read once to find the object numbers and
  // offsets, the update is built in memory, and only a complete update is written at the end, so
  // each early return leaves the PDF as the writer made it.
  QFile pdf(file);
  if (!pdf.open(QIODevice::ReadWrite)) return false;
  const std::string bytes = pdf.readAll().toStdString();
  // The last startxref, /Size and /Root are the ones of the trailer in force, hence the searches
  // from the end.
  const size_t startxref = bytes.rfind("startxref");
  const size_t size = bytes.rfind("/Size ");
  const size_t root = bytes.rfind("/Root ");
  // The newline belongs to the search text: without it the page tree's "/Type /Pages" would match
  // as well.
  const size_t page = bytes.find("/Type /Page\n");
  const size_t annots = page == std::string::npos ? page : bytes.find("/Annots ", page);
  // The annotation array has to be named inside the page object itself; a match beyond its endobj
  // would belong to some other object.
  if (startxref == std::string::npos || size == std::string::npos || root == std::string::npos ||
      annots == std::string::npos || annots > bytes.find("endobj", page))
    return false;
  // The number after the 9 characters of "startxref" is the offset of the writer's cross-reference
  // section, which the new trailer gives as /Prev.
  const long previous = std::atol(bytes.c_str() + startxref + 9);
  // /Size is one more than the highest object number in use, so it is the first free number for
  // the annotations.
  const int firstNew = std::atoi(bytes.c_str() + size + 6);
  // The page refers to its array as "/Annots 12 0 R", from which this takes 12. Were the array
  // written in place, atoi would meet the bracket and give 0, which is refused below.
  const int array = std::atoi(bytes.c_str() + annots + 8);
  // Cuts the whole reference including its R: for "/Root 1 0 R" the text begins 6 characters on
  // and is 5 long, giving "1 0 R".
  const std::string rootRef = bytes.substr(root + 6, bytes.find('R', root + 6) - root - 5);
  if (array <= 0 || firstNew <= 0) return false;
  // A cross-reference entry must be exactly 20 bytes, because readers find entries by
  // multiplication. Offset 1234 becomes "0000001234", and the generation, the letter n, a space
  // and a newline make up the other 10.
  auto entry = [](size_t offset) {
    const std::string digits = std::to_string(offset);
    return std::string(10 - std::min<size_t>(digits.size(), 10), '0') + digits + " 00000 n \n";
  };

  // Puts the first new object on a line of its own, whatever the file ended with. The newline is
  // counted in update.size(), so the offsets taken below include it.
  std::string update = "\n";
  std::vector<size_t> offsets;
  std::string list = "[";
  for (size_t i = 0; i < links.size(); ++i) {
    const TPageLink& link = links[i];
    const int number = firstNew + static_cast<int>(i);
    // Taken before the object's text is appended, so that it points at the first digit of the
    // object number. Offsets count from the start of the file, hence the size of the old bytes is
    // added.
    offsets.push_back(bytes.size() + update.size());
    // PDF rectangles are measured from the foot of the page: a band from 24 to 48 below the top
    // becomes 842 - 48 = 794 to 842 - 24 = 818.
    update += std::to_string(number) + " 0 obj\n<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" +
              std::to_string(link.Left) + " " + std::to_string(kA4Height - link.Bottom) + " " +
              std::to_string(link.Right) + " " + std::to_string(kA4Height - link.Top) + "] /A << /S /URI /URI (" +
              link.Address + ") >> >>\nendobj\n";
    list += std::to_string(number) + " 0 R ";
  }
  const size_t arrayOffset = bytes.size() + update.size();
  // Reuses the number of the writer's empty array. The page object already refers to it, so
  // redefining it here attaches the links without rewriting the page.
  update += std::to_string(array) + " 0 obj\n" + list + "]\nendobj\n";
  const size_t xref = bytes.size() + update.size();
  // Two subsections: one entry for the redefined array, then a run of consecutive numbers for the
  // annotations. With array 9, first free number 20 and 17 links, they are headed "9 1" and "20
  // 17".
  update += "xref\n" + std::to_string(array) + " 1\n" + entry(arrayOffset) + std::to_string(firstNew) + " " +
            std::to_string(links.size()) + "\n";
  for (size_t offset : offsets) update += entry(offset);
  // /Size grows by the number of annotations only, as the array's number was in use before.
  // Through /Prev a reader still finds the objects that this section does not list.
  update += "trailer\n<< /Size " + std::to_string(firstNew + links.size()) + " /Root " + rootRef + " /Prev " +
            std::to_string(previous) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  // The offsets above assume that the update begins right at the old end of the file. A short
  // write counts as failure.
  return pdf.seek(pdf.size()) && pdf.write(update.data(), qint64(update.size())) == qint64(update.size());
}

// Summary-item rows the archive fills.
enum : int {
  kQiHao = 1, kZQiHao = 2, kBanHao = 4, kBanMing = 5, kBianJi = 7, kZhuanTi = 8, kLanMu = 9,
  kFenLei = 10, kTiaoHao = 11, kGuanJC = 15, kZuoZhe = 16, kLaiYuan = 17, kTiCai = 18, kRenWu = 19,
  kJiGou = 20, kDiQu = 21, kDaXiao = 24, kSeCai = 25, kDanWei = 26, kChanPin = 27, kGGFenLei = 28,
  kPinPai = 29, kLeiXing = 30
};

const char* const kPageNames[] = {"要闻", "国内新闻", "国际新闻", "经济", "文化", "体育", "科技", "副刊",
                                  "评论", "社会", "教育", "健康", "地方", "财经", "旅游", "专版"};
const char* const kColumns[] = {"时事评论", "今日关注", "读者来信", "经济观察", "文化视点",
                                "体坛快讯", "科学前沿", "人物专访", "百姓生活", "环球视野"};
const char* const kTopics[] = {"新春走基层", "乡村振兴", "科技创新", "文化遗产保护"};
const char* const kGenres[] = {"消息", "通讯", "评论", "散文", "诗歌"};
const char* const kEditors[] = {"李明", "王芳", "赵强", "陈静"};
const char* const kSources[] = {"本报讯", "新华社", "特约稿"};
const char* const kOrganisations[] = {"中国科学院", "国家图书馆", "市文化局"};
// Category and region trees: "code name" captions; articles name the codes.
const char* const kCategories[][2] = {{"A 政治法律", ""}, {"A1 政治", "A"}, {"A2 法律", "A"},
                                      {"B 经济", ""},     {"B1 金融", "B"}, {"B2 产业", "B"},
                                      {"C 文化", ""},     {"C1 文学", "C"}, {"C2 艺术", "C"},
                                      {"D 体育", ""},     {"E 科技", ""},   {"F 社会", ""}};
const char* const kRegions[] = {"11 北京", "31 上海", "44 广东", "51 四川", "65 新疆"};
const char* const kAdvertKinds[] = {"G1 商品", "G2 服务", "G3 公益"};
const char* const kColours[] = {"单色", "彩色"};
const char* const kSizes[] = {"整版", "半版", "通栏"};
// Each row is one field and each column one advertiser, so a single column index picks four values
// that belong together.
const char* const kAdvertFields[][3] = {{"光明电器", "华夏食品", "长江航运"},   // 单位
                                        {"冰箱", "月饼", "船票"},               // 产品
                                        {"光明", "华夏", "长江"},               // 品牌
                                        {"商业广告", "公益广告", "分类广告"}};  // 类型

constexpr int kHalfWidthGlyphs = 4, kFullWidthGlyphs = 4;
constexpr int kPageWidth = 595, kPageHeight = 842;  // page units of the areas (points)

struct TPicture {
  TByteList Bytes;
  int Width = 0, Height = 0;
};

// Keeps the size next to the bytes, because the index records store width and height and would
// otherwise need the picture decoded again.
TPicture Jpeg(int width, int height, uint32_t seed) {
  TPicture picture;
  picture.Bytes = MakeJpeg(width, height, seed);
  picture.Width = width;
  picture.Height = height;
  return picture;
}

// A page picture: a masthead and columns of grey lines.
TPicture PagePicture(const std::string& masthead, uint32_t seed) {
  QImage image(600, 850, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPixelSize(40);
  painter.setFont(font);
  painter.drawText(QRect(0, 10, 600, 60), Qt::AlignCenter, platform::ToQString(masthead));
  painter.fillRect(20, 75, 560, 3, Qt::black);
  for (int column = 0; column < 4; ++column)
    for (int line = 0; line < 60; ++line) {
      // Line lengths vary from 60 to 129 pixels, which stays inside the column pitch of 142. The
      // seed shifts the pattern, so pages with different seeds look different, and the same seed
      // gives the same page.
      const int length = 60 + int((seed + uint32_t(line * 7 + column * 13)) % 70);
      painter.fillRect(25 + column * 142, 95 + line * 12, length, 6, QColor(120, 120, 120));
    }
  // The painter has to let go of the image before it is saved.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 70);
  TPicture picture;
  picture.Bytes.assign(bytes.begin(), bytes.end());
  picture.Width = image.width();
  picture.Height = image.height();
  return picture;
}

// Seeds a tree from "code name" captions; parent codes name the level above.
void SeedTree(TDataMaker& maker, int item, const std::vector<std::pair<std::string, std::string>>& rows) {
  // Three cursors are enough to link the tree in one pass: the head of the list, the latest top
  // node and the latest child under it. A null cursor means that the next node begins its list.
  TIndexTreeNode* first = nullptr;
  TIndexTreeNode* lastTop = nullptr;
  TIndexTreeNode* lastChild = nullptr;
  for (const auto& [caption, parent] : rows) {
    TIndexTreeNode* node = NewTreeNode(false);
    node->Caption = caption;
    // The parent's code is not looked up; it only tells a child from a top row. A child goes under
    // the latest top row, so the rows must list each parent directly before its children, and the
    // first row must be a top one.
    if (parent.empty()) {
      node->Level = 1;
      node->Prev = lastTop;
      (lastTop ? lastTop->Next : first) = node;
      lastTop = node;
      // Starts a new list of children. For A, A1, A2, B, B1 this makes B1 the first child of B and
      // not the sibling after A2.
      lastChild = nullptr;
    } else {
      node->Level = 2;
      node->Parent = lastTop;
      node->Prev = lastChild;
      (lastChild ? lastChild->Next : lastTop->FirstChild) = node;
      lastChild = node;
    }
  }
  maker.SeedTree(item, first);
  // The nodes still belong to this function after the maker has been seeded from them.
  FreeTreeNodes(first);
}

// "A1 政治" gives "A1". A caption without a space is returned whole, since substr accepts npos as a
// length. The codes are plain ASCII, so they need no conversion to GBK.
std::string CodeOf(const char* caption) {
  const std::string text(caption);
  return text.substr(0, text.find(' '));
}

// The writer's settings with a work folder of the archive's own, where its page files wait.
TMakerSettings ArchiveMakerSettings(const QTemporaryDir& work) {
  TMakerSettings settings = TakeMakerSettings();
  // Must be the same folder that WritePageFile writes to, because AddFormat is given only the name
  // of a page's PDF and not its path.
  settings.WorkFolder = work.path().toStdString() + "/";
  return settings;
}

class TArchiveWriter {
public:
  TArchiveWriter(const TArchivePlan& plan, std::vector<TPassage> passages)
      : Plan(plan), Text(std::move(passages), 20230101), Work(std::make_unique<QTemporaryDir>()),
        Maker(AllItemKinds, ArchiveMakerSettings(*Work)) {}

  // Returns true only when every step succeeded and the maker reports completion. The progress
  // function may be null; otherwise it is called after each issue, even one that failed.
  bool Write(const std::string& folder, TArchiveCounts& counts, std::string& error,
             void (*progress)(int, int));

private:
  void Prepare();
  // The button that every issue's lead article shows; its picture goes into the list file, so the
  // output must be open.
  bool AddButton();
  // Gives the id under which a text stands in the list of a summary row; the index records hold
  // such ids in place of the text.
  int32_t Value(int item, const std::string& text) { return Maker.AddListValue(item, 0, nullptr, text); }
  TParagraphSection Paragraph(const std::string& text) const;
  TSectionItem ParagraphItem(const std::string& text, TSectionKind kind = skParagraph, uint8_t style = 0) const;
  std::string DecoratedParagraph(std::string text);
  TSectionItem TextTable();
  bool WriteIssue(int issue, TArchiveCounts& counts);
  bool WritePageFile(const std::string& name, const std::vector<std::string>& titles, const TIntegerList& articles);

  TArchivePlan Plan;
  TTextSource Text;
  // Declared before Maker, whose settings are made from this folder in the constructor's
  // initialiser list. The order also lets the maker be destroyed before the folder is removed.
  std::unique_ptr<QTemporaryDir> Work;
  TDataMaker Maker;
  // The widths of self-made characters and buttons for measuring markup. Prepare fills it, so
  // paragraphs must not be measured before that.
  TMarkupUnits Units;
  // Small pools made once and used in rotation, so that a large archive does not spend its time
  // encoding pictures.
  std::vector<TPicture> Pictures, Thumbnails, Pages, PageThumbnails;
  // The note of the issue being written, replaced at the start of each issue; negative until the
  // first one exists.
  int32_t NoteLink = -1;
  int32_t PreviousLead = -1;   // the first article of the previous issue
  std::string PreviousTitle;
};

// Stores the measured size with the text. Markup codes must already be in the text, since the
// width is worked out from them and from Units.
TParagraphSection TArchiveWriter::Paragraph(const std::string& text) const {
  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Width = float(MarkupTextWidth(text, 1, Units));
  paragraph.Height = float(MarkupTextHeight(text));
  return paragraph;
}

TSectionItem TArchiveWriter::ParagraphItem(const std::string& text, TSectionKind kind, uint8_t style) const {
  TSectionItem item;
  item.Kind = kind;
  item.Style = style;
  // A catalogue heading wraps its paragraph in a section type of its own, while the other kinds
  // used here hold the paragraph directly. Kind and stored type must agree, because readers choose
  // the type by the kind.
  if (kind == skCatalog) {
    auto heading = std::make_unique<TCatalogSection>();
    heading->Paragraph = Paragraph(text);
    item.Section = std::move(heading);
  } else {
    item.Section = std::make_unique<TParagraphSection>(Paragraph(text));
  }
  return item;
}

// Now and then a paragraph carries a self-made character, a bold run, the note link or the button.
std::string TArchiveWriter::DecoratedParagraph(std::string text) {
  // Finds a place near the middle that does not split a two-byte character. It steps by whole
  // characters from the start: with 10 bytes of two-byte text the middle is 5, the steps are 2, 4,
  // 6, and the result is 6.
  const auto boundary = [&] {
    size_t at = text.size() / 2;
    size_t i = 0;
    while (i < at) i += GbkCharLength(text, i);
    return i;
  };
  // Four of the 40 outcomes decorate, so about nine paragraphs in ten pass through unchanged.
  switch (Text.Random(40)) {
    case 0:
      // Numbers 0 to 3 are the half-width characters and 4 to 7 the full-width ones, the order in
      // which Prepare adds them.
      text.insert(boundary(), "\x01" + std::to_string(Text.Random(kHalfWidthGlyphs + kFullWidthGlyphs)) + "\x01");
      break;
    case 1: {
      // The position is found before the first mark goes in. The bold run then reaches from there
      // to the end of the paragraph.
      const size_t at = boundary();
      text.insert(at, "\x02");
      text += "\x02";
      break;
    }
    case 2:
      if (NoteLink >= 0) text += "\x03\x10" + Gbk("编者按") + "\x10" + std::to_string(NoteLink) + "\x10";
      break;
    case 3:
      // The literal is split in two because a hex escape takes in every hex digit that follows:
      // "\x040" would be one character. Button 0 is the only one the archive has, stored by
      // AddButton.
      text += "\x04" "0\x04";
      break;
    default:
      break;
  }
  return text;
}

TSectionItem TArchiveWriter::TextTable() {
  auto table = std::make_unique<TTextTableSection>();
  table->Caption.Paragraphs.push_back(Paragraph(Text.Phrase()));
  table->ColumnCount = 3;
  table->RowCount = 3;
  for (int c = 0; c < 3; ++c) {
    TTableColumInfo column;
    for (int r = 0; r < 3; ++r) {
      TTableCellInfo cell;
      // The top row holds phrases as headings, and the rows below hold numbers under 1000.
      cell.Paragraphs.push_back(Paragraph(r == 0 ? Text.Phrase() : std::to_string(Text.Random(1000))));
      // A column is as wide as its widest cell.
      column.Width = std::max(column.Width, cell.Paragraphs.back().Width);
      column.Cells.push_back(std::move(cell));
    }
    column.CellCount = 3;
    table->Columns.push_back(std::move(column));
  }
  TSectionItem item;
  item.Kind = skTextTable;
  item.Section = std::move(table);
  return item;
}

// A page's PDF: its articles' titles, one a line, each line a link into the program
// (http://127.0.0.1/a/N) over the band from its line down to the next; the last band runs to the
// foot of the page. The writer draws the page; the links are added as an update appended to the file.
bool TArchiveWriter::WritePageFile(const std::string& name, const std::vector<std::string>& titles,
                                   const TIntegerList& articles) {
  // The inner block ends the painter and the writer before AppendPageLinks opens the file again,
  // since that function needs the complete PDF with its trailer.
  const QString file = Work->filePath(QString::fromStdString(name + ".PDF"));
  {
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots an inch one painter unit is one point, the unit of the link boxes.
    pdf.setResolution(72);
    QPainter painter(&pdf);
    if (!painter.isActive()) return false;
    QFont font = painter.font();
    font.setPixelSize(14);
    painter.setFont(font);
    int y = 40;
    for (const std::string& title : titles) {
      painter.drawText(QPoint(40, y), platform::ToQString(title));
      y += 24;
    }
    if (!painter.end()) return false;
  }
  std::vector<TPageLink> links;
  const int count = static_cast<int>(std::min(titles.size(), articles.size()));
  for (int i = 0; i < count; ++i) {
    // The first title has its baseline at 40 and its band runs from 24 to 48, the second from 48
    // to 72. Neighbouring bands touch without overlapping, so a click between two lines still
    // meets a link.
    const int top = 40 + 24 * i - 16;
    const int bottom = i + 1 < count ? top + 24 : kA4Height;
    links.push_back({36, top, 560, bottom, "http://" + std::string(LoopbackHost) + "/a/" + std::to_string(articles[i])});
  }
  // A page without links needs no update and counts as written.
  return links.empty() || AppendPageLinks(file, links);
}

void TArchiveWriter::Prepare() {
  // Values that are bare numbers get their caption from the number, so 12 in the issue row reads
  // "第12期". Rows not named here keep the caption they came with.
  Maker.OnValueCaption = [](int item, int32_t id, std::string& caption) {
    const char* format = item == kQiHao ? "第%d期" : item == kZQiHao ? "总第%d期" : item == kBanHao ? "第%d版"
                         : item == kTiaoHao                            ? "第%d条" : nullptr;
    if (format) caption = FormatString(Gbk(format), {int64_t(id)});
  };
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& category : kCategories) rows.emplace_back(Gbk(category[0]), category[1]);
  SeedTree(Maker, kFenLei, rows);
  rows.clear();
  for (const char* region : kRegions) rows.emplace_back(Gbk(region), "");
  SeedTree(Maker, kDiQu, rows);
  rows.clear();
  for (const char* kind : kAdvertKinds) rows.emplace_back(Gbk(kind), "");
  SeedTree(Maker, kGGFenLei, rows);

  // Every half-width character first: texts number the full-width ones after them.
  for (int n = 0; n < kHalfWidthGlyphs; ++n) Maker.AddDBCChar(HalfWidthGlyph(n));
  for (int n = 0; n < kFullWidthGlyphs; ++n) Maker.AddSBCChar(FullWidthGlyph(n));
  // These counts have to match the characters added above, otherwise the measured widths and the
  // numbers in DecoratedParagraph would no longer fit the stored glyphs.
  Units.HalfGlyphCount = kHalfWidthGlyphs;
  Units.FullGlyphCount = kFullWidthGlyphs;
  Units.ButtonUnits = {2.0};

  for (uint32_t i = 0; i < 24; ++i) {
    // The widths take turns at 320, 360 and 400, so the archive shows more than one picture shape.
    Pictures.push_back(Jpeg(320 + int(i % 3) * 40, 240, i));
    Thumbnails.push_back(Jpeg(84, 63, i));
  }
  for (size_t p = 0; p < std::size(kPageNames); ++p) {
    Pages.push_back(PagePicture(Gbk(kPageNames[p]), uint32_t(p)));
    PageThumbnails.push_back(Jpeg(84, 120, uint32_t(100 + p)));
  }
}

// Each page writes its articles first, then its picture, its table on page 1, its advert on every
// fourth page, and finally the page image. A failed Add call does not stop the issue, as each is
// made before ok is tested; a page PDF that cannot be written ends it at once.
bool TArchiveWriter::WriteIssue(int issue, TArchiveCounts& counts) {
  // Issue 1 falls on the first of January, and each later one follows IssueDays after the one
  // before.
  const QDate day = QDate(Plan.Year, 1, 1).addDays(qint64(issue - 1) * Plan.IssueDays);
  const int32_t date = PackDate(day.year(), day.month(), day.day());
  bool ok = true;

  TArticleLink note;
  note.LinkType = 3;
  TSectionList noteContent;
  noteContent.push_back(ParagraphItem(Text.Paragraphs(60).front()));
  // Comes before the articles, because DecoratedParagraph puts this number into their text.
  NoteLink = Maker.AppendArticleLink(note, &noteContent);
  ClearSectionList(noteContent);

  // The number the issue's table will get when page 1 adds it. The lead article refers to it
  // before it exists.
  const int32_t issueTable = Maker.GetRecordCount(asTable);
  int32_t issueLead = -1;
  std::string issueLeadTitle;
  for (int page = 1; page <= Plan.PagesPerIssue; ++page) {
    const std::string pageName = Gbk(kPageNames[(page - 1) % std::size(kPageNames)]);
    const int32_t pageNameId = Value(kBanMing, pageName);
    const int32_t editor = Value(kBianJi, Gbk(kEditors[page % std::size(kEditors)]));
    // The counts taken here are the numbers that the page's records will receive further down.
    // They hold only while nothing else of these kinds is added in between and each page adds
    // exactly one image and one picture.
    const int32_t formatNumber = Maker.GetRecordCount(asFormat);
    const int32_t firstArticle = Maker.GetRecordCount(asArticle);
    const int32_t pictureNumber = Maker.GetRecordCount(asPicture);
    const bool withAdvert = page % 4 == 0;
    const int32_t advertNumber = withAdvert ? Maker.GetRecordCount(asAdvert) : -1;
    const bool withTable = page == 1;
    std::vector<std::string> titles;
    TFormatIndex format;
    // The page's ruled table: the table item holds it, and its article shows it and is found by
    // its text, so both are given the same bytes.
    TTableIndex t;
    TByteList tableData;
    if (withTable)
      tableData = MakeStoredTable({{Gbk("项目"), Gbk("数量")}, {Text.Phrase(), "12"}}, t.Width, t.Height);

    for (int n = 0; n < Plan.ArticlesPerPage; ++n) {
      TArticleIndex a;
      TTitleSections headings;
      TContentSections content;
      TTableImageList tables;
      const std::string title = Text.Title();
      // The list later supplies the picture's title, the lines of the page PDF and the name of the
      // page image, so a page needs at least one article.
      titles.push_back(title);
      headings[1].push_back(Paragraph(title));
      if (Text.Random(4) == 0) headings[0].push_back(Paragraph(Text.Phrase()));
      if (Text.Random(4) == 0) headings[2].push_back(Paragraph(Text.Phrase()));
      if (Text.Random(8) == 0) content[0].push_back(ParagraphItem(Text.Paragraphs(40).front()));
      size_t bytes = 0;
      int paragraph = 0;
      for (std::string& text : Text.Paragraphs(Plan.ArticleBytes)) {
        // Counted before the text is moved away and before decoration, so that markup codes do not
        // enter the length of the article.
        bytes += text.size();
        // A heading may stand before the 7th, 13th, 19th paragraph and so on, with one chance in
        // three at each place.
        if (paragraph > 0 && paragraph % 6 == 0 && Text.Random(3) == 0)
          content[1].push_back(ParagraphItem(Text.Phrase(), Text.Random(2) ? skSubtitle : skCatalog, 2));
        content[1].push_back(ParagraphItem(DecoratedParagraph(std::move(text)), skParagraph, 3));
        ++paragraph;
      }
      if (Text.Random(10) == 0) content[1].push_back(TextTable());
      if (n == 0) {
        auto picture = std::make_unique<TPictureSection>();
        picture->PictureNo = pictureNumber;
        TSectionItem item;
        item.Kind = skPicture;
        item.Style = 1;
        item.Section = std::move(picture);
        // Places the picture after the first paragraph, or at the start when there is no content.
        // The minimum keeps the insert position within the list.
        content[1].insert(content[1].begin() + std::min<long>(1, long(content[1].size())), std::move(item));
        a.RelatedPictures = {pictureNumber};
      }
      // The issue's lead article carries the picture and the ruled table together, so that one
      // article shows every kind of content.
      if (withTable && n == 0) {
        auto table = std::make_unique<TLineTableSection>();
        table->TableNo = issueTable;
        TSectionItem item;
        item.Kind = skLineTable;
        item.Style = 1;
        item.Section = std::move(table);
        content[1].push_back(std::move(item));
        tables.push_back(tableData);
        a.RelatedTables = {issueTable};
      }
      if (Text.Random(30) == 0) {
        TSectionItem blank;
        blank.Kind = skBlankLines;
        blank.Section = TBlankLines{1};
        content[1].push_back(std::move(blank));
      }
      // Leads form a chain back through the issues. The first issue has no earlier lead to refer
      // to.
      if (issue > 1 && page == 1 && n == 0 && PreviousLead >= 0) {
        TArticleLink link;
        link.LinkType = 1;
        link.LinkKind = asArticle;
        link.Text = PreviousTitle;
        link.Target.Offset = PreviousLead;
        const int32_t number = Maker.AppendArticleLink(link, nullptr);
        content[2].push_back(ParagraphItem(Gbk("相关报道：") + "\x03\x10" + PreviousTitle + "\x10" +
                                           std::to_string(number) + "\x10"));
      }
      // No article is added between this and AddArticle below, so this is the number of the
      // article being built. The page's areas and the next issue's link rely on it.
      const int32_t record = Maker.GetRecordCount(asArticle);
      if (page == 1 && n == 0) {
        issueLead = record;
        issueLeadTitle = title;
      }
      a.TiaoHao = uint16_t(n + 1);
      const auto& category = kCategories[Text.Random(uint32_t(std::size(kCategories)))];
      a.FenLei = CodeOf(category[0]);
      if (Text.Random(5) == 0) a.FenLei += Gbk("　") + CodeOf(kCategories[Text.Random(uint32_t(std::size(kCategories)))][0]);
      a.DiQu = CodeOf(kRegions[Text.Random(uint32_t(std::size(kRegions)))]);
      a.RiQi = date;
      a.QiHao = issue;
      a.ZQiHao = 5000 + issue;
      // Counts characters at two bytes each, so 4000 bytes of text are recorded as 2000.
      a.ZiShu = int32_t(bytes / 2);
      a.RelatedFormats = {formatNumber};
      if (withAdvert && n == 0) a.RelatedAdvert = advertNumber;
      a.BanHao = {page};
      a.BanMing = {pageNameId};
      a.BianJi = {editor};
      a.LanMu = {Value(kLanMu, Gbk(kColumns[Text.Random(uint32_t(std::size(kColumns)))]))};
      a.TiCai = {Value(kTiCai, Gbk(kGenres[Text.Random(uint32_t(std::size(kGenres)))]))};
      a.LaiYuan = {Value(kLaiYuan, Gbk(kSources[Text.Random(uint32_t(std::size(kSources)))]))};
      const std::string author = Text.Author();
      if (!author.empty()) a.ZuoZhe = {Value(kZuoZhe, author)};
      if (Text.Random(6) == 0) a.RenWu = {Value(kRenWu, Text.Author())};
      if (Text.Random(8) == 0)
        a.JiGou = {Value(kJiGou, Gbk(kOrganisations[Text.Random(uint32_t(std::size(kOrganisations)))]))};
      if (Text.Random(10) == 0) a.ZhuanTi = {Value(kZhuanTi, Gbk(kTopics[Text.Random(uint32_t(std::size(kTopics)))]))};
      a.GuanJC = {Value(kGuanJC, Text.Phrase())};
      // Areas lie in a grid of four columns: article 5, counted from 0, gets left 160 and top 210.
      // Six rows, or 24 articles, fit within the page height of 842.
      const int32_t left = 20 + (n % 4) * 140, top = 90 + (n / 4) * 120;
      format.Areas.push_back(TArticleRect{left, top, left + 130, top + 110, record});
      format.AreaFiles.emplace_back();
      format.RelatedArticles.push_back(record);
      counts.TextBytes += bytes;
      ++counts.Articles;
      ok = Maker.AddArticle(a, headings, content[0], content[1], content[2], tables) && ok;
    }

    // The page's picture belongs to its first article.
    const TPicture& picture = Pictures[size_t(pictureNumber) % Pictures.size()];
    const TPicture& thumb = Thumbnails[size_t(pictureNumber) % Thumbnails.size()];
    TPictureIndex p;
    p.FenLei = "C2";
    p.TiaoHao = 1;
    p.Sequence = 1;
    p.FormatCode = 2;
    p.RiQi = date;
    p.Width = picture.Width;
    p.Height = picture.Height;
    p.QiHao = issue;
    p.ZQiHao = 5000 + issue;
    p.SeCai = Value(kSeCai, Gbk(kColours[1]));
    p.RelatedArticle = firstArticle;
    p.Further = {thumb.Width, thumb.Height};
    p.BanHao = {page};
    p.BanMing = {pageNameId};
    p.RelatedFormats = {formatNumber};
    const std::string author = Text.Author();
    if (!author.empty()) p.ZuoZhe = {Value(kZuoZhe, author)};
    TTitleSections pictureTitles;
    pictureTitles[1].push_back(Paragraph(titles.front()));
    TSectionList description;
    description.push_back(ParagraphItem(Text.Paragraphs(50).front()));
    TTableImageList noTables;
    // Copies, because the pools serve later pages again.
    TByteList pictureBytes = picture.Bytes, thumbBytes = thumb.Bytes;
    ok = Maker.AddPicture(p, pictureTitles, description, noTables, pictureBytes, thumbBytes) && ok;
    ++counts.Pictures;
    format.RelatedPictures = {pictureNumber};

    if (withTable) {
      t.TiaoHao = 2;
      t.Sequence = 1;
      t.ThumbnailFormat = 2;
      t.RiQi = date;
      t.QiHao = issue;
      t.ZQiHao = 5000 + issue;
      t.ZiShu = int32_t(tableData.size() / 2);
      t.RelatedArticle = firstArticle;
      t.BanHao = {page};
      t.BanMing = {pageNameId};
      t.RelatedFormats = {formatNumber};
      TTitleSections tableTitles;
      tableTitles[1].push_back(Paragraph(Text.Title()));
      TSectionList tableDescription;
      TByteList tableThumb = Thumbnails[size_t(issue) % Thumbnails.size()].Bytes;
      ok = Maker.AddTable(t, tableTitles, tableDescription, tableData, noTables, tableThumb) && ok;
      ++counts.Tables;
      format.RelatedTables = {issueTable};
    }

    if (withAdvert) {
      TAdvertIndex ad;
      // The advert is numbered after the page's articles, so with 17 articles it becomes item 18.
      ad.TiaoHao = uint16_t(Plan.ArticlesPerPage + 1);
      ad.GGFenLei = CodeOf(kAdvertKinds[Text.Random(uint32_t(std::size(kAdvertKinds)))]);
      ad.DiQu = CodeOf(kRegions[0]);
      ad.RiQi = date;
      ad.QiHao = issue;
      ad.ZQiHao = 5000 + issue;
      ad.DaXiao = Value(kDaXiao, Gbk(kSizes[Text.Random(uint32_t(std::size(kSizes)))]));
      ad.SeCai = Value(kSeCai, Gbk(kColours[Text.Random(2)]));
      ad.RelatedArticle = firstArticle;
      ad.MianJi = 1 + int32_t(Text.Random(4));
      ad.BanHao = {page};
      ad.BanMing = {pageNameId};
      ad.RelatedFormats = {formatNumber};
      // One index for all four fields keeps the advertiser, product, brand and type of the same
      // column together. Index 1 gives 华夏食品 with 月饼, and the title 华夏月饼.
      const int which = int(Text.Random(3));
      ad.DanWei = {Value(kDanWei, Gbk(kAdvertFields[0][which]))};
      ad.ChanPin = {Value(kChanPin, Gbk(kAdvertFields[1][which]))};
      ad.PinPai = {Value(kPinPai, Gbk(kAdvertFields[2][which]))};
      ad.LeiXing = {Value(kLeiXing, Gbk(kAdvertFields[3][which]))};
      TTitleSections adTitles;
      adTitles[1].push_back(Paragraph(Gbk(kAdvertFields[2][which]) + Gbk(kAdvertFields[1][which])));
      TContentSections adContent;
      adContent[1].push_back(ParagraphItem(Text.Paragraphs(80).front()));
      ad.ZiShu = int32_t(adContent[1].back().Record<TParagraphSection>()->Text.size() / 2);
      TTableImageList adTables;
      ok = Maker.AddAdvert(ad, {}, adTitles, adContent[0], adContent[1], adContent[2], adTables) && ok;
      ++counts.Adverts;
      format.RelatedAdverts = {advertNumber};
    }

    // The page image.
    const std::string pageFile = "P" + std::to_string(issue * 100 + page);
    // Here RelatedArticles holds one number for each title in the same order, which is what pairs
    // a line of the PDF with its article. The file must exist before AddFormat is told its name.
    if (Plan.PageFiles && !WritePageFile(pageFile, titles, format.RelatedArticles)) return false;
    const TPicture& pagePicture = Pages[size_t(page - 1) % Pages.size()];
    const TPicture& pageThumb = PageThumbnails[size_t(page - 1) % PageThumbnails.size()];
    format.RiQi = date;
    // Must come before the length below, which is taken from the joined titles including their
    // line ends.
    for (const std::string& title : titles) format.Name += title + "\r\n";
    format.PictureFormat = 2;
    format.BanHao = {page};
    format.BanMing = {pageNameId};
    format.BianJi = {editor};
    format.SeCai = Value(kSeCai, Gbk(kColours[0]));
    format.QiHao = issue;
    format.ZQiHao = 5000 + issue;
    format.ZiShu = int32_t(format.Name.size() / 2);
    format.PdfWidth = kPageWidth;
    format.PdfHeight = kPageHeight;
    format.PictureWidth = pagePicture.Width;
    format.PictureHeight = pagePicture.Height;
    format.ThumbnailWidth = pageThumb.Width;
    format.ThumbnailHeight = pageThumb.Height;
    TByteList pageBytes = pagePicture.Bytes, pageThumbBytes = pageThumb.Bytes;
    ok = Maker.AddFormat(format, {}, Plan.PageFiles ? pageFile : std::string(), pageBytes, pageThumbBytes) && ok;
    ++counts.Pages;
  }
  // Set only after the whole issue, so that its own lead article still saw the previous one.
  PreviousLead = issueLead;
  PreviousTitle = issueLeadTitle;
  return ok;
}

// Must run once, before the first issue, so that the button gets the number 0 which the texts use.
bool TArchiveWriter::AddButton() {
  TButtonInfo button;
  button.Width = 32;
  button.Height = 16;
  button.FormatCode = 2;
  TByteList buttonPicture = MakeJpeg(32, 16, 7);
  return Maker.AppendButtonInfo(button, buttonPicture) >= 0;
}

bool TArchiveWriter::Write(const std::string& folder, TArchiveCounts& counts, std::string& error,
                           void (*progress)(int, int)) {
  // The setting is global, so the caller's value is kept and put back before the return, whether
  // or not writing succeeded.
  const std::string previousWork = SystemParam.WorkDir;
  SystemParam.WorkDir = Work->path().toStdString() + "/";
  // Text is measured with the units set here, so this precedes every call that makes a paragraph.
  Prepare();
  bool ok = Maker.OpenOutput(folder);
  if (!ok) error = "cannot write into " + folder;
  if (ok && !(ok = AddButton())) error = "the button could not be stored";
  for (int issue = 1; ok && issue <= Plan.Issues; ++issue) {
    ok = WriteIssue(issue, counts);
    if (!ok) error = "writing issue " + std::to_string(issue) + " failed";
    if (progress) progress(issue, Plan.Issues);
  }
  ok = ok && Maker.WriteListFile();
  // FinishKind is called first in the expression, so every kind is finished even after an earlier
  // failure, and ok still remembers that failure.
  for (int kind = 0; kind < ItemKindCount; ++kind) ok = Maker.FinishKind(TArticleState(kind)) && ok;
  // Keeps the message of an earlier step, which tells more than this general one.
  if (!ok && error.empty()) error = "finishing the group failed";
  SystemParam.WorkDir = previousWork;
  return ok && Maker.Completed();
}

}  // namespace

bool WriteSampleArchive(const std::string& folder, const TArchivePlan& plan, std::vector<TPassage> passages,
                        TArchiveCounts& counts, std::string& error, void (*progress)(int, int)) {
  // Cleared first, so that the caller finds zeros and no old figures when there is no sample text.
  // After a failure further on, the counts include items whose Add call failed.
  counts = TArchiveCounts();
  if (passages.empty()) {
    error = "no sample text";
    return false;
  }
  TArchiveWriter writer(plan, std::move(passages));
  return writer.Write(folder, counts, error, progress);
}

std::string ProgressText(int issue, int issues, bool terminal) {
  // Reports every tenth issue and the last: of 365 issues, 360 and 365 give a text and 364 an
  // empty string.
  if (issue != issues && issue % 10 != 0) return std::string();
  const std::string report = "issue " + std::to_string(issue) + " of " + std::to_string(issues);
  if (!terminal) return report + "\n";
  // On a terminal the carriage return overwrites the previous report. The texts do not get shorter
  // as the number rises, so nothing of the old one remains, and the last report ends the line.
  return "\r" + report + (issue == issues ? "\n" : "");
}

}  // namespace samples
