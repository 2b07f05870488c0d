#pragma once
/* A test double of the game's eight plug-in entry points (PlatformDependent/iPhonePlayer/
 * GamePlugins.h), linked into this test program instead of the player's: each call is recorded
 * as one line "name(arguments)" and the answers are the scripted ones. Main thread only, as
 * the entry points are. */
#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the calls and scripts the neutral answers (0, agent "0"). */
void PluginDoubleReset(void);
/* The calls since the last reset, one per line ("_SMSsend(555,hi,0)\n_Send()\n"). */
const char* PluginDoubleCalls(void);
void PluginDoubleClearCalls(void);
void PluginDoubleSetUnpause(int value);
void PluginDoubleSetRotation(int value);
void PluginDoubleSetProvider(int value);
/* Null: "_getAgent" answers null. */
void PluginDoubleSetAgent(const char* agent);

#ifdef __cplusplus
}
#endif
