/*
 * Each thread has its own settings pointer; a scope saves the outer one and restores it, so scopes
 * must nest.
 */
#include "render/DisplaySettings.h"

namespace {

thread_local const TSystemParam* threadSettings = nullptr;

}  // namespace

const TSystemParam& DisplaySettings() { return threadSettings ? *threadSettings : SystemParam; }

TDisplaySettingsScope::TDisplaySettingsScope(const TSystemParam& settings) : outer_(threadSettings) {
  threadSettings = &settings;
}

TDisplaySettingsScope::~TDisplaySettingsScope() { threadSettings = outer_; }
