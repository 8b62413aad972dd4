#include "render/HelpTopics.h"

bool HelpDataPresent = false;
bool HelpWindowOpen = false;
std::function<void(const std::string& topic)> ShowHelpTopicHandler;

void ShowHelpTopic(const std::string& topic) {
  if (ShowHelpTopicHandler) ShowHelpTopicHandler(topic);
}
