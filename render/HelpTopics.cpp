/*
 * Turns a help topic into its GBK key and passes it to the installed handler; without a handler
 * the request does nothing.
 */
#include "render/HelpTopics.h"

#include "platform/GbkText.h"

bool HelpDataPresent = false;
bool HelpWindowOpen = false;
std::function<void(const std::string& topic)> ShowHelpTopicHandler;

namespace {

// Row i must hold topic i, because HelpTopicKey indexes the table by enum value.
constexpr bool TableInTopicOrder() {
  for (size_t i = 0; i < std::size(HelpTopicTable); ++i)
    if (static_cast<size_t>(HelpTopicTable[i].Topic) != i) return false;
  return true;
}
static_assert(TableInTopicOrder());

}  // namespace

std::string HelpTopicKey(THelpTopic topic) {
  return platform::Gbk(HelpTopicTable[static_cast<size_t>(topic)].Key);
}

void ShowHelpTopic(THelpTopic topic) { ShowHelpTopic(HelpTopicKey(topic)); }

void ShowHelpTopic(const std::string& topic) {
  if (ShowHelpTopicHandler) ShowHelpTopicHandler(topic);
}
