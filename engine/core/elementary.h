// The engine's own sine, cosine, tangent, arc tangent and power of floats: the same bits in every build.
//
// The C libraries of the builds differ in the last bit of these functions (glibc's and the WebAssembly
// build's musl, in sin, cos and tan for a few floats in every thousand, in atan2 and pow for others;
// glibc even between processors with and without FMA), and one
// bit of an angle can move a pixel. These are evaluated in double precision from the exactly reduced
// argument and rounded once to float: the correctly rounded result for all but a few floats in 2^28,
// which glibc gives too wherever glibc is correctly rounded. Only exact IEEE operations are used (no
// libm, no fused multiply-add), so the native and the WebAssembly builds agree bit for bit.
#pragma once

float Sine(float x);                  // sin x, x in radians
float Cosine(float x);                // cos x
float Tangent(float x);               // tan x
float ArcTangent2(float y, float x);  // atan2(y, x) in [-pi, pi], with C99's zeros, infinities and NaNs
float Power(float x, float y);        // x to the power y, with C99's special cases
