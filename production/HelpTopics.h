#pragma once
// The dialogs of data-group production reach the help window through the services every layer's
// dialogs share.

#include "render/HelpTopics.h"
