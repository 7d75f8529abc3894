// Table-driven square roots for normal lengths and bounding spheres, where 10 mantissa bits will do.
#pragma once

void InitFastRSqrtTable();     // builds the table on the first call
void InitFastSqrtTable();      // builds the table on the first call
float CalcFastRSqrt(float x);  // about 1/sqrt(|x|), 10 mantissa bits
float CalcFastSqrt(float x);   // about sqrt(|x|), one refinement step
