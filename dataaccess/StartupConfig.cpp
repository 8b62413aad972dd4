/*
 * Builds the program's start-up state in globals by laying one source over another.
 * ConfigureProgram first resets its settings to built-in defaults, then overlays the edition
 * resource, and only then claims the single instance, because the claim uses the product title the
 * edition may have changed. The first instance alone goes on to the INI file, the skin and the
 * installed groups. Most readers pass the current or built-in value as the default of a lookup, so
 * a missing key changes nothing.
 */
#include "dataaccess/StartupConfig.h"

#include "dataaccess/DataInfo.h"
#include "foundation/Compress.h"
#include "foundation/GbkIniFile.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "foundation/WinShell.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <limits>
#include <vector>

using platform::Gbk;

std::string ProgramDir;
std::string RightsText;
bool PictureActualSize = false;
// Filled by ReadCommands in a fixed order: the seven single commands at 0 to 6, then the first
// words for web page, music and media at 7, 8 and 9. The further words of those three go to the
// lists below.
TTextStrList CommandWords;
TTextStrList HtmlSubcommands;
TTextStrList MusicSubcommands;
TTextStrList MediaSubcommands;
TFlashInformation UnitSiteLink;
TFlashInformation ProductSiteLink;
TFlashInformation AboutPlacement;
std::array<TFlashInformation, FloatingItemCount> FloatingItems;
uint8_t ColumnTreeItem = 0;
uint8_t DateTreeItem = gyRiQi;
TGaiYaoItemList CatalogueItems;
std::string CatalogueCaption;
TBitSet40 BodyHighlightItems;
std::string MainHelpTopic;
uint8_t StartupHintPosition = 5;
std::string ParamFileName;
// Lines of the form "tune=file". ReadProgramSettings fills the list and DropMissingMusic then
// thins it out.
TTextStrList MusicList;
std::string WebFolder, PictureFolder, LinkFolder, MusicFolder, MediaFolder;
uint8_t PdfReaderVersion = 0;
bool SecondInstance = false;
std::unique_ptr<platform::TSkinEngine> GlobalSkinEngine;

namespace {

// Owns this process's claim from ClaimSingleInstance until FinalizeStartupConfig or a new claim.
std::unique_ptr<platform::TSingleInstance> instance;

// ---- Small readers of edition values -----------------------------------------------------------

// The parts between the separators, empty ones included. A separator below 0x40 is never the
// second byte of a GBK character, so bytes may be searched.
std::vector<std::string> SplitText(const std::string& text, char separator) {
  // The result has one part more than there are separators, so even an empty text yields one empty
  // part. Callers rely on this when they take front() or index 0 without a check.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// Leading blanks skipped, then the decimal digits up to the first other character; 0 without
// any. Limited to what an i32 holds.
int32_t LeadingNumber(const std::string& text) {
  // The limit is applied while the number is still unsigned: 3000000000 becomes 2147483647, where
  // a bare cast would turn it negative.
  return static_cast<int32_t>(std::min<uint32_t>(RadixToCardinal(text, 0, ' ', 10),
                                                 std::numeric_limits<int32_t>::max()));
}

// The summary-item row of rows 1 to 37 with exactly that name; RunningNumberItem (no item) when
// none has it.
uint8_t SummaryRowOfName(const std::string& name) {
  // The comparison is on the raw GBK bytes, and the first matching row wins if a name occurs
  // twice.
  for (int row = 1; row <= IndexedItemCount; ++row)
    if (SummaryItemTable[row].Name == name) return static_cast<uint8_t>(row);
  return RunningNumberItem;
}

// A non-empty root takes the place of the leading ":/res", so the same resources can come from
// another folder. A resource that cannot be opened gives an empty array, which callers treat as
// absent.
QByteArray ReadResource(const QString& root, const std::string& name, const std::string& type) {
  QString path = ResourcePath(name, type);
  if (!root.isEmpty()) path.replace(0, QStringLiteral(":/res").size(), root);
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- Sections of the edition resource ------------------------------------------------------------

struct TFeatureKey {
  uint8_t Element;
  const char* Key;
  bool OnIfOne;  // read with default 0 and switched on by exactly 1; otherwise switched off by 0
};

// A row marked false can only remove its element and a row marked true can only add it. Any other
// value, or a missing key, leaves EditionFeatures as it was: 2 for a true row does not switch it
// on.
constexpr TFeatureKey kFeatureKeys[] = {
    {0, "文章", false},  {1, "图片", false},   {2, "表格", false},   {3, "广告", false},
    {5, "版图", false},  {6, "版式", false},   {7, "下载", false},   {8, "打印", false},
    {9, "编辑", true},   {10, "导出", true},   {11, "数据", true},   {12, "统计", true},
    {13, "历史", false}, {17, "音乐", false},  {18, "返回", false},  {19, "还原", true},
    {20, "菜单", false}, {21, "多刊", true},   {22, "版权", true},   {23, "序言", false},
    {25, "尾言", false}, {26, "发布", true},   {28, "逻辑", false},  {29, "岚州报", true},
    {30, "澄川报", true}, {31, "青羽", true},  {32, "格式", true},   {33, "岭月", true},
    {34, "霞苑", true},  {35, "全屏", true},
};

constexpr int kChartsElement = 14;
constexpr int kPageImagesElement = 5;
constexpr int kPageLayoutsElement = 6;
constexpr int kPageViewsElement = 4;  // on exactly when page images or page layouts are
constexpr int kHighlightElement = 27;

void ReadFeatures(const TGbkIniFile& ini, bool& pdfReaderCheck) {
  const std::string section = Gbk("功能");
  for (const TFeatureKey& feature : kFeatureKeys) {
    const std::string key = Gbk(feature.Key);
    if (feature.OnIfOne) {
      if (ini.ReadInteger(section, key, 0) == 1) EditionFeatures.Include(feature.Element);
    } else if (ini.ReadInteger(section, key, 1) == 0) {
      EditionFeatures.Exclude(feature.Element);
    }
  }
  // Three-valued, unlike the table's keys: 0 removes the charts, 2 keeps them and shows pictures
  // at actual size, and 1 or a missing key changes nothing.
  const int charts = ini.ReadInteger(section, Gbk("图表"), 1);
  if (charts == 0) EditionFeatures.Exclude(kChartsElement);
  if (charts == 2) PictureActualSize = true;
  pdfReaderCheck = ini.ReadInteger(section, Gbk("浏览器"), 1) != 0;

  // Must follow the loop, which settles the two page elements tested here. With neither on, the
  // highlight key is not even read; with at least one on, highlighting is added unless the key
  // holds something other than 1.
  if (!EditionFeatures.Contains(kPageImagesElement) && !EditionFeatures.Contains(kPageLayoutsElement))
    EditionFeatures.Exclude(kPageViewsElement);
  else if (ini.ReadInteger(section, Gbk("高亮"), 1) == 1)
    EditionFeatures.Include(kHighlightElement);
}

// Also run on an empty INI by SetDefaultStartupSettings, where every lookup falls through to the
// defaults in the tables below.
void ReadCommands(const TGbkIniFile& ini) {
  const std::string section = Gbk("命令");
  struct Single {
    const char* Key;
    const char* Default;
  };
  // The order of these rows fixes each word's index in CommandWords, so a new row moves all that
  // follow.
  static constexpr Single kSingles[] = {{"阅读", "YUEDU"}, {"检索", "FIND"}, {"索引", "INDEX"},
                                        {"帮助", "HELP"},  {"退出", "QUIT"}, {"播放", "PLAY"},
                                        {"图片", "ZOOM"}};
  struct Listed {
    const char* Key;
    const char* Default;
    TTextStrList* Subcommands;
  };
  const Listed listed[] = {{"网页", "HTML,CLOSE", &HtmlSubcommands},
                           {"音乐", "MUSIC,ON,OFF", &MusicSubcommands},
                           {"媒体", "MEDIA,PAUSE,STOP,CLOSE,FULL", &MediaSubcommands}};
  // ReadCommands runs once for the defaults and again for the edition; without clearing, the
  // second run would append ten more words.
  CommandWords.clear();
  for (const Single& command : kSingles)
    CommandWords.push_back(UpperAscii(ini.ReadString(section, Gbk(command.Key), command.Default)));
  for (const Listed& command : listed) {
    const std::vector<std::string> words =
        SplitText(UpperAscii(ini.ReadString(section, Gbk(command.Key), command.Default)), ',');
    // "MEDIA,PAUSE,STOP,CLOSE,FULL" puts MEDIA here and the other four into MediaSubcommands. A
    // value with a single word leaves an empty subcommand list.
    CommandWords.push_back(words.front());
    command.Subcommands->assign(words.begin() + 1, words.end());
  }
}

// "names;caption": the names that are summary items become the catalogue's rows in order.
void SetCatalogue(const std::string& value) {
  const size_t semicolon = value.find(';');
  // Without a semicolon the caption stays as it is, and the substr below then takes the whole
  // value as names.
  if (semicolon != std::string::npos) CatalogueCaption = value.substr(semicolon + 1);
  CatalogueItems.clear();
  for (const std::string& name : SplitText(value.substr(0, semicolon), ',')) {
    if (name.empty()) continue;
    const uint8_t row = SummaryRowOfName(name);
    // Names that match no row are dropped silently, while a name given twice yields two rows.
    if (row != RunningNumberItem) CatalogueItems.push_back(row);
  }
}

const char* const kDefaultCatalogue = "标题,日期,期号,版号,版名,作者,栏目,专题,分类,字数,关联";

void ReadItemChoices(const TGbkIniFile& ini) {
  const std::string section = Gbk("项目");
  const std::string trees = ini.ReadString(section, Gbk("列表"), {});
  if (!trees.empty()) {
    // The first name picks the column tree's row and the second the date tree's. With one name
    // only, DateTreeItem keeps its value; an unknown name sets its tree to RunningNumberItem.
    const std::vector<std::string> names = SplitText(trees, ',');
    ColumnTreeItem = SummaryRowOfName(names[0]);
    if (names.size() > 1) DateTreeItem = SummaryRowOfName(names[1]);
  }
  SetCatalogue(ini.ReadString(section, Gbk("目录"), Gbk(kDefaultCatalogue)));
  for (const std::string& name : SplitText(ini.ReadString(section, Gbk("检索"), {}), ',')) {
    // Blank parts are kept from the lookup, so they cannot match a row by an empty name.
    const uint8_t row = name.empty() ? RunningNumberItem : SummaryRowOfName(name);
    if (row != RunningNumberItem) BodyHighlightItems.Include(row);
  }
}

void ReadKindNames(const TGbkIniFile& ini) {
  // The present names joined by commas serve as the default, so without the key each name is
  // written back to its own place.
  std::string current;
  for (int kind = 0; kind < ItemKindCount; ++kind)
    current += (kind ? "," : "") + ItemKindTable[kind].Name;
  const std::vector<std::string> names =
      SplitText(ini.ReadString(Gbk("信息"), Gbk("文章类别"), current), ',');
  // Names go by position and surplus ones are ignored. A blank part keeps the old name: ",X"
  // changes only the second kind.
  for (size_t kind = 0; kind < names.size() && kind < ItemKindCount; ++kind)
    if (!names[kind].empty()) ItemKindTable[kind].Name = names[kind];
}

// A row key: up to ten fields c0..c4, separator, m0..m3. ":" and digits anywhere set the list
// column's width and are taken out first; the captions are always all five assigned; the masks
// can only take kinds away.
void ReadSummaryRow(TGaiYaoItemProperty& row, std::string value) {
  // "A:80,B" gives a width of 80 and leaves "A,B" for the split. A colon without digits after it
  // sets the width to 0.
  const size_t colon = value.find(':');
  if (colon != std::string::npos) {
    size_t end = colon + 1;
    while (end < value.size() && value[end] >= '0' && value[end] <= '9') ++end;
    row.ColumnWidth = LeadingNumber(value.substr(colon + 1, end - colon - 1));
    value.erase(colon, end - colon);
  }
  const std::vector<std::string> fields = SplitText(value, ',');
  // A short list blanks the remaining captions instead of keeping the table's own.
  for (int kind = 0; kind < ItemKindCount; ++kind)
    row.Captions[kind] = static_cast<size_t>(kind) < fields.size() ? fields[kind] : std::string();
  if (fields.size() > 5 && !fields[5].empty()) row.Separator = fields[5];
  // Fields 6 to 9 in this order. A blank or missing field leaves its set alone, but "0" or text
  // without leading digits clears it. A set of 7 masked with 5 becomes 5; one of 1 masked with 6
  // becomes 0.
  TKindSet* const masks[] = {&row.SearchPanelKinds, &row.SearchFormKinds, &row.AdvancedSearchKinds,
                             &row.ItemKinds};
  for (size_t i = 0; i < std::size(masks); ++i)
    if (fields.size() > 6 + i && !fields[6 + i].empty())
      *masks[i] &= static_cast<TKindSet>(LeadingNumber(fields[6 + i]));
}

void ReadSize(const TGbkIniFile& ini, const std::string& key, TFlashInformation& item) {
  const std::string section = Gbk("其它");
  // A missing key must leave the size alone, because the lines below would otherwise overwrite it
  // with zeros.
  if (!ini.ValueExists(section, key)) return;
  const std::vector<std::string> numbers = SplitText(ini.ReadString(section, key, {}), ',');
  item.Width = LeadingNumber(numbers[0]);
  // A lone number is the width, so "120" gives 120 by 0.
  item.Height = numbers.size() > 1 ? LeadingNumber(numbers[1]) : 0;
}

// The same key serves two sections: the link target is looked up under one and the size under the
// other.
std::string FloatingKey(int n) { return Gbk("悬浮") + std::to_string(n); }

void LoadProgramIcon(const QString& resourceRoot) {
  // A QPixmap needs a GUI application, so under a plain QCoreApplication the icon is skipped.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QPixmap icon;
  if (icon.loadFromData(ReadResource(resourceRoot, "ICON", "ICO")))
    QGuiApplication::setWindowIcon(QIcon(icon));
}

// A folder of that name does not count.
bool IsFile(const std::string& gbkPath) {
  return QFileInfo(QString::fromStdString(platform::GbkPathToLocal(gbkPath))).isFile();
}

}  // namespace

// ---- The steps ----------------------------------------------------------------------------------

void SetDefaultStartupSettings() {
  // Makes a repeated ConfigureProgram start from the same values. The product title, the feature
  // set and the item tables are not touched here.
  ProgramDir.clear();
  RightsText = ProductTitle;
  PictureActualSize = false;
  ReadCommands(TGbkIniFile());
  UnitSiteLink = ProductSiteLink = AboutPlacement = TFlashInformation{};
  FloatingItems.fill(TFlashInformation{});
  ColumnTreeItem = 0;
  DateTreeItem = gyRiQi;
  CatalogueCaption = Gbk("目录");
  SetCatalogue(Gbk(kDefaultCatalogue));
  BodyHighlightItems = TBitSet40{};
  MainHelpTopic = Gbk("信息浏览");
  StartupHintPosition = 5;
  ParamFileName.clear();
  MusicList.clear();
  WebFolder.clear();
  PictureFolder.clear();
  LinkFolder.clear();
  MusicFolder.clear();
  MediaFolder.clear();
  PdfReaderVersion = 0;
  SecondInstance = false;
}

void ReadEditionSettings(const TGbkIniFile& sysver, bool& pdfReaderCheck) {
  const std::string version = Gbk("版本");
  // Read before everything that depends on it: the default of the rights text just below, and
  // later the name of the instance claim.
  ProductTitle = sysver.ReadString(version, Gbk("产品名称"), ProductTitle);
  RightsText = sysver.ReadString(version, Gbk("版权信息"), ProductTitle);
  // Every file the program writes from now on carries the edition's codes.
  ProgramFileHeader.UnitCode = static_cast<uint32_t>(
      sysver.ReadInteger(version, Gbk("单位代码"), static_cast<int>(ProgramFileHeader.UnitCode)));
  // The default passes through int and back, which keeps all 32 bits, so a code above 2147483647
  // survives a missing key.
  ProgramFileHeader.ProductCode = static_cast<uint32_t>(
      sysver.ReadInteger(version, Gbk("产品代码"), static_cast<int>(ProgramFileHeader.ProductCode)));

  ReadFeatures(sysver, pdfReaderCheck);
  ReadCommands(sysver);

  const std::string info = Gbk("信息");
  UnitSiteLink.Target = sysver.ReadString(info, Gbk("单位网址"), UnitSiteLink.Target);
  ProductSiteLink.Target = sysver.ReadString(info, Gbk("产品网址"), ProductSiteLink.Target);
  for (int n = 0; n < FloatingItemCount; ++n)
    FloatingItems[n].Target = sysver.ReadString(info, FloatingKey(n), FloatingItems[n].Target);

  ReadItemChoices(sysver);
  ReadKindNames(sysver);

  const std::string other = Gbk("其它");
  MainHelpTopic = sysver.ReadString(other, Gbk("帮助"), MainHelpTopic);
  // Clamped before narrowing to a byte: 300 becomes 255 and -1 becomes 0, where a bare cast would
  // give 44 and 255.
  StartupHintPosition =
      static_cast<uint8_t>(std::clamp(sysver.ReadInteger(other, Gbk("提示"), StartupHintPosition), 0, 255));

  const std::string items = Gbk("项目");
  // Starts at row 0, which SummaryRowOfName leaves out, so that row can be changed here too.
  for (int row = 0; row < IndexedItemCount + 1; ++row) {
    TGaiYaoItemProperty& item = SummaryItemTable[row];
    // Only rows with a key may reach ReadSummaryRow, since an empty value would blank all their
    // captions.
    if (sysver.ValueExists(items, item.Name))
      ReadSummaryRow(item, sysver.ReadString(items, item.Name, {}));
  }

  ReadSize(sysver, "LOGO", UnitSiteLink);
  ReadSize(sysver, Gbk("关于"), AboutPlacement);
  ReadSize(sysver, Gbk("广告"), ProductSiteLink);
  for (int n = 0; n < FloatingItemCount; ++n) ReadSize(sysver, FloatingKey(n), FloatingItems[n]);

  // Counterpart of the removal in ReadFeatures: the two together tie page views to the page
  // elements, whatever the set held before.
  if (EditionFeatures.Contains(kPageImagesElement) || EditionFeatures.Contains(kPageLayoutsElement))
    EditionFeatures.Include(kPageViewsElement);
}

void ClaimSingleInstance(const QString& folder) {
  // The instance of an earlier claim goes first: this process would find its own lock taken.
  instance.reset();
  // The claim is made under the product title, so editions with different titles do not share one.
  instance = std::make_unique<platform::TSingleInstance>(platform::ToQString(ProductTitle), folder);
  SecondInstance = !instance->IsFirst();
  // A later instance brings the first one forward and installs no handler of its own.
  if (SecondInstance) {
    instance->ActivateFirst();
    return;
  }
  // The lambda captures nothing and reads ProductTitle when it is called.
  instance->SetActivateHandler([] { platform::RaiseWindowTitled(platform::ToQString(ProductTitle)); });
}

void ReadParamFileName() {
  // The stored path counts only while it names an existing file. The fallback beside the program
  // is taken without that test, so ParamFileName may name a file that does not exist.
  const std::string stored = ReadRegistryString(Gbk("参数文件"));
  ParamFileName = !stored.empty() && IsFile(stored) ? stored : ProgramDir + "TORVA.CFG";
}

void ReadProgramSettings(const TGbkIniFile& ini) {
  const std::string music = Gbk("音乐");
  MusicList.clear();
  // Each key is a tune's title and its value the file name, joined by "=" as DropMissingMusic
  // expects.
  for (const std::string& tune : ini.ReadSection(music))
    MusicList.push_back(tune + "=" + ini.ReadString(music, tune, {}));
  const std::string paths = Gbk("路径");
  WebFolder = AddPathDelimiter(ini.ReadString(paths, Gbk("网页"), {}));
  PictureFolder = AddPathDelimiter(ini.ReadString(paths, Gbk("图片"), {}));
  LinkFolder = AddPathDelimiter(ini.ReadString(paths, Gbk("连接"), {}));
  MusicFolder = AddPathDelimiter(ini.ReadString(paths, Gbk("音乐"), {}));
  MediaFolder = AddPathDelimiter(ini.ReadString(paths, Gbk("媒体"), {}));
}

void LoadSkin(const TGbkIniFile* ini, const QString& resourceRoot) {
  // Created once and kept, so a later call loads into the same engine.
  if (!GlobalSkinEngine) GlobalSkinEngine = std::make_unique<platform::TSkinEngine>();
  const std::string file = ini ? ini->ReadString(Gbk("外观"), Gbk("外观"), {}) : std::string();
  const std::string path = ResolveProgramPath(file, ProgramDir);
  // A skin file that cannot be read counts as none.
  const bool loaded =
      !file.empty() && IsFile(path) &&
      GlobalSkinEngine->LoadFromFile(QString::fromStdString(platform::GbkPathToLocal(path)));
  // The built-in skin covers every failure alike: no INI, no entry, a missing file or one that
  // does not load.
  if (!loaded) GlobalSkinEngine->LoadFromBytes(ReadResource(resourceRoot, "SKIN", "MSKN"));
  GlobalSkinEngine->ApplyToApplication();
}

void DropMissingMusic() {
  // "a=b.mid" stays only if b.mid, put behind MusicFolder and resolved against ProgramDir, is a
  // file. Lines without "=" or with nothing after it are removed.
  std::erase_if(MusicList, [](const std::string& line) {
    const size_t equals = line.find('=');
    const std::string file = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    return file.empty() || !IsFile(ResolveProgramPath(MusicFolder + file, ProgramDir));
  });
}

// ---- Running it -------------------------------------------------------------------------------

bool ConfigureProgram(const TStartupOptions& options) {
  SetDefaultStartupSettings();
  // Set before anything else that builds paths, and ended with a delimiter because file names are
  // appended directly to it.
  ProgramDir = AddPathDelimiter(options.ProgramDir.empty()
                                    ? platform::FromQString(QCoreApplication::applicationDirPath())
                                    : options.ProgramDir);
  // The only failure that stops the start-up; a missing resource or INI file just leaves defaults
  // in place.
  if (!CreateWorkFolder()) return false;
  LoadProgramIcon(options.ResourceRoot);

  // Stays true when there is no edition resource, matching the default that ReadFeatures uses for
  // the key.
  bool pdfReaderCheck = true;
  const QByteArray edition = ReadResource(options.ResourceRoot, "SYSVER", "INI");
  if (!edition.isEmpty()) {
    TGbkIniFile sysver;
    sysver.SetText(std::string_view(edition.constData(), static_cast<size_t>(edition.size())));
    ReadEditionSettings(sysver, pdfReaderCheck);
  }

  // Must come after the edition settings for the title, and before the block below, which depends
  // on its outcome.
  ClaimSingleInstance(options.InstanceFolder);
  // A second instance skips its settings, yet the function still returns true, so the caller has
  // to look at SecondInstance itself.
  if (!SecondInstance) {
    ReadParamFileName();
    // What a save of the settings killed half-way left beside them.
    platform::RemoveStaleScratch(
        QFileInfo(QString::fromStdString(platform::GbkPathToLocal(ParamFileName))).absolutePath());
    TGbkIniFile ini;
    // A failed load is passed on as a null pointer, so the skin and the installed groups are still
    // set up without an INI.
    const bool withIni = ini.LoadFromFile(ProgramIniFileName());
    LoadSkin(withIni ? &ini : nullptr, options.ResourceRoot);
    if (withIni) ReadProgramSettings(ini);
    LoadInstalledGroups(withIni ? &ini : nullptr, ProgramDir);
  }

  // Needs both the edition's consent and page layouts; otherwise the version stays 0.
  if (pdfReaderCheck && EditionFeatures.Contains(kPageLayoutsElement))
    PdfReaderVersion = BrowserPdfViewerVersion;
  // Runs after ReadProgramSettings has filled both MusicList and MusicFolder. In a second instance
  // the list is empty and nothing happens.
  DropMissingMusic();
  // The movie player is the browser control, built into the program: there is nothing to check
  // or register for it.
  return true;
}

// Releases the claim at a moment the caller chooses instead of at static destruction. Without a
// claim, or on a second call, it does nothing.
void FinalizeStartupConfig() { instance.reset(); }

// Depends on ProgramDir, so it gives the full path only once ConfigureProgram has set that.
std::string ProgramIniFileName() { return ProgramDir + "TORVA.INI"; }
