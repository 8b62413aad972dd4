#pragma once
// The start-up configuration: before any window exists the program learns its folders, its icon,
// the edition settings built into it (resource "SYSVER" of type "INI"), whether it is already
// running, the optional "TORVA.INI" beside it, its skin, the installed data groups and its page
// viewer. Everything read here lands in globals that the rest of the program consults; nothing is
// read again later.
//
// ConfigureProgram runs every step in order, once, after InitializeSettings (whose defaults it
// overwrites). The steps are also callable one by one, so that each can be tried on its own input.

#include "foundation/CountedLists.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTrees.h"
#include "platform/SkinEngine.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TGbkIniFile;

// An item shown by the movie player or a browser window: its target (an address or a movie name)
// and the size in pixels of the control or window that shows it.
struct TFlashInformation {
  std::string Target;
  int32_t Width = 0;
  int32_t Height = 0;
};

inline constexpr int FloatingItemCount = 10;

// ---- What the start-up sets -------------------------------------------------------------------

extern std::string ProgramDir;       // the program's folder, GBK, with a trailing separator
extern std::string RightsText;       // the edition's rights notice
extern bool PictureActualSize;       // charts and pictures shown at their own size
// Command words of the front page: 阅读, 检索, 索引, 帮助, 退出, 播放, 图片, then the first words of
// 网页, 音乐 and 媒体 (positions 7, 8, 9); the rest of those three are their sub-commands.
extern TTextStrList CommandWords;
extern TTextStrList HtmlSubcommands;
extern TTextStrList MusicSubcommands;
extern TTextStrList MediaSubcommands;
extern TFlashInformation UnitSiteLink;
extern TFlashInformation ProductSiteLink;
extern TFlashInformation AboutPlacement;
extern std::array<TFlashInformation, FloatingItemCount> FloatingItems;
// Summary-item rows of the column tree and the date tree; a row outside 1 to 37 means none.
extern uint8_t ColumnTreeItem;
extern uint8_t DateTreeItem;
extern TGaiYaoItemList CatalogueItems;  // the rows of the catalogue page, in order
extern std::string CatalogueCaption;
extern TBitSet40 BodyHighlightItems;    // rows whose search words are also marked in the body
extern std::string MainHelpTopic;
extern uint8_t StartupHintPosition;
extern std::string ParamFileName;       // the parameter file
extern TTextStrList MusicList;          // lines "tune=file", the file under MusicFolder
extern std::string WebFolder, PictureFolder, LinkFolder, MusicFolder, MediaFolder;
// The version of the page viewer; 0 when the edition shows no PDF page layouts.
extern uint8_t PdfReaderVersion;
// Another start of the program is running: this one has brought it to the front, shows nothing
// of its own and ends.
extern bool SecondInstance;
extern std::unique_ptr<platform::TSkinEngine> GlobalSkinEngine;

// The page viewer is the browser control's own PDF viewer, always built into the program; it
// counts as a reader of the newest version the program asks for.
inline constexpr uint8_t BrowserPdfViewerVersion = 9;

// ---- Running it -------------------------------------------------------------------------------

struct TStartupOptions {
  std::string ProgramDir;   // GBK, with a trailing separator; empty: the executable's folder
  QString ResourceRoot;     // a folder of TYPE/NAME files; empty: the program's own resources
  QString InstanceFolder;   // where the instance lock lives; empty: the user's runtime folder
};

// Runs the start-up in order: program folder, work folder, icon, edition resource, single
// instance; then, for the first start only, the parameter file's name, TORVA.INI, the skin and the
// installed groups; then the page viewer and the music list. False when the work folder cannot be
// made: the program cannot run without it.
bool ConfigureProgram(const TStartupOptions& options = {});
// Releases the instance, so that a later start is a first start again.
void FinalizeStartupConfig();

// "TORVA.INI" in the program folder.
std::string ProgramIniFileName();

// ---- The steps ----------------------------------------------------------------------------------

// Every global above back to its default (the instance and the skin stay).
void SetDefaultStartupSettings();

// Reads the edition resource: sections 版本, 功能, 命令, 信息, 项目 and 其它. A missing key keeps its
// default. pdfReaderCheck receives whether 功能/浏览器 leaves the page viewer check on.
void ReadEditionSettings(const TGbkIniFile& sysver, bool& pdfReaderCheck);

// The single-instance rule under the name ProductTitle: sets SecondInstance, and for a second
// start brings the first one's window (titled ProductTitle) to the front.
void ClaimSingleInstance(const QString& folder = QString());

// ParamFileName from the registry value "参数文件" when it names an existing file, otherwise
// ProgramDir + "TORVA.CFG".
void ReadParamFileName();

// Sections 音乐 (MusicList) and 路径 (the five folders) of the program's INI file.
void ReadProgramSettings(const TGbkIniFile& ini);

// The skin named by 外观/外观 of the INI file (nullptr: none) when it exists and can be read,
// otherwise the program's own skin (resource "SKIN" of type "MSKN"); given to the application
// through the installed window actions.
void LoadSkin(const TGbkIniFile* ini, const QString& resourceRoot = QString());

// Drops the lines of MusicList whose file is missing.
void DropMissingMusic();
