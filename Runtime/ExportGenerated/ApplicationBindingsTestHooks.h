#pragma once
// What tests set and read of ApplicationBindings beyond its product interface; only tests and the
// implementation include this.
#include "Runtime/ExportGenerated/ApplicationBindings.h"

// Tests: the value Application.platform answers (8, the device family, unless set).
void SetReportedPlatformForTests(int platform);
