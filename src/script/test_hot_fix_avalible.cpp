/*
 * Creates the shared object on first call and keeps it for good.
 */
#include "script/test_hot_fix_avalible.h"

TestHotFixAvalible* TestHotFixAvalible::Instance() {
  static velk::Ref<TestHotFixAvalible> instance = velk::MakeRef<TestHotFixAvalible>();
  return instance.Get();
}

void TestHotFixAvalible::Test() {}
