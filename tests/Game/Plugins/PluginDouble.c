/* The recording double of the game's plug-in entry points (see PluginDouble.h). */
#include "PluginDouble.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Appends each entry point call to one text buffer and answers with values the test set
   beforehand. All state is static and unlocked, so it carries over between tests until it is
   reset. */
static char s_Calls[65536];
static int s_Unpause;
static int s_Rotation;
static int s_Provider;
static char s_Agent[256] = "0";
/* A separate flag, since the array itself cannot stand for null; setting a null agent leaves the
   earlier text in place. */
static int s_AgentIsNull;

static void Record(const char* line)
{
    /* The 2 covers the newline and the terminator. A line that does not fit is dropped whole,
       never cut. */
    if (strlen(s_Calls) + strlen(line) + 2 < sizeof(s_Calls))
    {
        strcat(s_Calls, line);
        strcat(s_Calls, "\n");
    }
}

static const char* Text(const char* text)
{
    /* Passing NULL to %s is undefined, so a null argument is logged as visible text. */
    return text != NULL ? text : "(null)";
}

void PluginDoubleReset(void)
{
    s_Calls[0] = 0;
    s_Unpause = 0;
    s_Rotation = 0;
    s_Provider = 0;
    strcpy(s_Agent, "0");
    s_AgentIsNull = 0;
}

const char* PluginDoubleCalls(void) { return s_Calls; }
/* Empties only the log; the scripted answers stay, unlike with a full reset. */
void PluginDoubleClearCalls(void) { s_Calls[0] = 0; }
void PluginDoubleSetUnpause(int value) { s_Unpause = value; }
void PluginDoubleSetRotation(int value) { s_Rotation = value; }
void PluginDoubleSetProvider(int value) { s_Provider = value; }

void PluginDoubleSetAgent(const char* agent)
{
    s_AgentIsNull = agent == NULL;
    if (agent != NULL)
        snprintf(s_Agent, sizeof(s_Agent), "%s", agent);
}

void _SMSsend(const char* number, const char* text, int mode)
{
    char line[1024];
    snprintf(line, sizeof(line), "_SMSsend(%s,%s,%d)", Text(number), Text(text), mode);
    Record(line);
}

void _Send(void) { Record("_Send()"); }
void _back(void) { Record("_back()"); }

int _unpause(void)
{
    Record("_unpause()");
    return s_Unpause;
}

int _checkRotation(void)
{
    Record("_checkRotation()");
    return s_Rotation;
}

void _purchaseItem(const char* product, const char* user, const char* gameID)
{
    char line[1024];
    snprintf(line, sizeof(line), "_purchaseItem(%s,%s,%s)", Text(product), Text(user), Text(gameID));
    Record(line);
}

int _getProvider(void)
{
    Record("_getProvider()");
    return s_Provider;
}

/* A fresh copy each call; the managed marshalling frees it. */
char* _getAgent(void)
{
    /* Recorded before the null check, so a call that answers null is still logged. */
    Record("_getAgent()");
    if (s_AgentIsNull)
        return NULL;
    char* copy = (char*)malloc(strlen(s_Agent) + 1);
    if (copy != NULL)
        strcpy(copy, s_Agent);
    return copy;
}
