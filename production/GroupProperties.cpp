#include "production/GroupProperties.h"

#include "production/DataMaker.h"
#include "production/HelpTopics.h"

#include <algorithm>
#include <cstdint>

bool HelpDataPresent = false;
bool HelpWindowOpen = false;
std::function<void(const std::string& topic)> ShowHelpTopicHandler;

void ShowHelpTopic(const std::string& topic) {
  if (ShowHelpTopicHandler) ShowHelpTopicHandler(topic);
}

void InitGroupProperties(TGroupProperties& properties) { properties = TGroupProperties(); }

void ApplyGroupProperties(const TGroupProperties& properties, TDataMaker& maker) {
  maker.SetDataMinor(properties.DataMinor);
  maker.Compress = properties.Compress;
  maker.SetMaxFileSize(int32_t(std::min<uint32_t>(properties.MaxFileSize, INT32_MAX)));
  maker.SetMakeDictionary(properties.MakeDictionary != 0);
}
