// Body readers of the placed-object chunks: CAM (target cameras), HLP (dummy helpers), LGT (lights).
#pragma once

#include "kirocheck/body_readers.h"

namespace kirocheck {

void ReadCameraBody(BodyContext &context);
void ReadHelperBody(BodyContext &context);
void ReadLightBody(BodyContext &context);

// The lines a key block adds to a chunk's details: its count, then per key its time and flag byte.
void DescribeKeyBlock(Chunk &chunk, const char *what, const struct KeyBlockContents &block);

}  // namespace kirocheck
