// Instructions beyond the x86-64 baseline that the PNG reader uses where the processor has them,
// chosen at run time: the same program runs on every processor.
#pragma once

namespace vestrel {

// Whether the reader may use them (the default). Switching them off lets tests check the
// baseline code on any processor.
void UseExtendedInstructions(bool use);

bool UseSsse3();
bool UseSse41();
bool UseAvx();

}  // namespace vestrel
