/*
 * One shared table of model-quality answers, built empty on first use.
 */
#include "common/hooks/model_quality_hooks.h"

ModelQualityHooks& ModelQuality() {
  static ModelQualityHooks hooks;
  return hooks;
}
