/* Kiro engine: the process-wide clock, in seconds since it was started. */
#ifndef KIRO_TIMER_H
#define KIRO_TIMER_H

#include "kiro/api.h"

/* A client's clock that replaces the built-in one: seconds as a float. */
typedef float (*TimerReadFunc)(void);

KIRO_BEGIN_DECLS

KIRO_API void TimerInit(void);                         /* starts (or restarts) the engine clock */
KIRO_API void TimerRelease(void);                      /* stops the clock and removes any custom reader */
KIRO_API float TimerRead(void);                        /* seconds since the start, or the custom reader's value */
KIRO_API float TimerCalcRate(float rate);              /* seconds between two events at rate per second */
KIRO_API int32_t TimerSetCustom(TimerReadFunc reader); /* installs a custom clock (null: built-in); returns 1 */

KIRO_END_DECLS

#endif /* KIRO_TIMER_H */
