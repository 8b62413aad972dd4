#pragma once
// The help window belongs to the main window, above the libraries whose dialogs open it: it
// installs itself here at start-up, so that every dialog's Help button and F1 can reach it. Until
// it does, help is unavailable.
//
// Every topic that a window opens is named once, in HelpTopicTable below, and windows open topics
// through THelpTopic only: the help data must carry a topic for each row (a test reads the table),
// so a new window adds its row here and its topic to resources/help.

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

// Set at start-up when the program carries help data.
extern bool HelpDataPresent;
// Set while the help window is open.
extern bool HelpWindowOpen;
// Opens the help window on a topic (GBK key); installed by the help window.
extern std::function<void(const std::string& topic)> ShowHelpTopicHandler;

enum class THelpTopic : uint8_t {
  ProgramStart, MainWindow, SearchConditions, ListItems, TreeItems, ContentChoice, LogicRelations,
  BodyItems, ChooseWords, CustomCharacters, CalendarChoice, RelatedWords, FullScreenEdit, WordGroups,
  StatisticsRange, WordStatistics, ChartPicture, ChartLines, ChartStraightLines, ChartFill,
  FontSettings, ColourSettings, PatternChoice, PrintOutput, PrintPreview, PictureViewer,
  GroupProperties, ExportData, MergeData, MessageList, AppendData, RevertText, DataManager,
  PageChoice, FormattedText, PublishSite, ReadingHistory, BookmarkEditor, HistoryManager,
  SearchWords, SearchResults, CustomItems, SettingsBackground, SettingsSummary, SettingsBody,
  SettingsCaptions, SettingsCharts, SettingsSearch, SettingsList, SettingsOther, AppendNote, NoteList,
  WordPairList, Count
};

struct THelpTopicName {
  THelpTopic Topic;
  const char* Key;  // UTF-8; the help topic's title
};

// One row per topic, in THelpTopic order.
inline constexpr THelpTopicName HelpTopicTable[] = {
    {THelpTopic::ProgramStart, "系统启动"},
    {THelpTopic::MainWindow, "信息浏览"},  // the edition's own main topic may name another
    {THelpTopic::SearchConditions, "检索条件"},
    {THelpTopic::ListItems, "列表项目"},
    {THelpTopic::TreeItems, "树型项目"},
    {THelpTopic::ContentChoice, "内容选择"},
    {THelpTopic::LogicRelations, "逻辑关系"},
    {THelpTopic::BodyItems, "正文项目"},
    {THelpTopic::ChooseWords, "选择词组"},
    {THelpTopic::CustomCharacters, "自造字符"},
    {THelpTopic::CalendarChoice, "日历选择"},
    {THelpTopic::RelatedWords, "关联词组"},
    {THelpTopic::FullScreenEdit, "全屏编辑"},
    {THelpTopic::WordGroups, "词组选择"},
    {THelpTopic::StatisticsRange, "统计区间"},
    {THelpTopic::WordStatistics, "词组统计"},
    {THelpTopic::ChartPicture, "图象参数"},
    {THelpTopic::ChartLines, "图线参数"},
    {THelpTopic::ChartStraightLines, "直线参数"},
    {THelpTopic::ChartFill, "填充参数"},
    {THelpTopic::FontSettings, "字体设置"},
    {THelpTopic::ColourSettings, "颜色设置"},
    {THelpTopic::PatternChoice, "图案选择"},
    {THelpTopic::PrintOutput, "打印输出"},
    {THelpTopic::PrintPreview, "打印预览"},
    {THelpTopic::PictureViewer, "图表浏览"},
    {THelpTopic::GroupProperties, "数据属性"},
    {THelpTopic::ExportData, "导出数据"},
    {THelpTopic::MergeData, "合并数据"},
    {THelpTopic::MessageList, "信息列表"},
    {THelpTopic::AppendData, "添加数据"},
    {THelpTopic::RevertText, "还原文本"},
    {THelpTopic::DataManager, "系统管理"},
    {THelpTopic::PageChoice, "版图选择"},
    {THelpTopic::FormattedText, "格式文本"},
    {THelpTopic::PublishSite, "数据发布"},
    {THelpTopic::ReadingHistory, "阅读历史"},
    {THelpTopic::BookmarkEditor, "书签编辑"},
    {THelpTopic::HistoryManager, "历史记录"},
    {THelpTopic::SearchWords, "检索词组"},
    {THelpTopic::SearchResults, "编辑结果"},
    {THelpTopic::CustomItems, "自定义项"},
    {THelpTopic::SettingsBackground, "背景参数"},
    {THelpTopic::SettingsSummary, "概要参数"},
    {THelpTopic::SettingsBody, "正文参数"},
    {THelpTopic::SettingsCaptions, "图说参数"},
    {THelpTopic::SettingsCharts, "图表参数"},
    {THelpTopic::SettingsSearch, "检索参数"},
    {THelpTopic::SettingsList, "列表参数"},
    {THelpTopic::SettingsOther, "其它参数"},
    {THelpTopic::AppendNote, "添加批注"},
    {THelpTopic::NoteList, "浏览批注"},
    {THelpTopic::WordPairList, "汉字词表"},
};
static_assert(std::size(HelpTopicTable) == static_cast<size_t>(THelpTopic::Count));

// The topic's key (GBK).
std::string HelpTopicKey(THelpTopic topic);

// Whether a Help button may work now.
inline bool HelpUsable() { return HelpDataPresent && !HelpWindowOpen && ShowHelpTopicHandler; }
void ShowHelpTopic(THelpTopic topic);
// Opens a topic named elsewhere: the edition's main topic, a link inside the help.
void ShowHelpTopic(const std::string& topic);
