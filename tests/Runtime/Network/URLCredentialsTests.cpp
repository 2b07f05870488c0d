#include "Runtime/Network/URLCredentials.h"

#include <gtest/gtest.h>

#include <string>

TEST(URLCredentialsTest, TheUserInfoBeforeTheHostIsTakenOut)
{
    const std::string longName(300, 'n');
    struct Case
    {
        std::string url;
        std::string stripped;
        std::string user;
        std::string passwd;
    };
    const Case cases[] = {
        {"http://u:p@h/x", "http://h/x", "u", "p"},
        {"https://u@h:1/", "https://h:1/", "u", ""},
        {"http://u:p:q@h", "http://h", "u", "p:q"},
        {"http://:@h", "http://h", "", ""},
        {"u:p@h/x", "h/x", "u", "p"},
        {"http://h/a@b", "http://h/a@b", "", ""},
        {"http://h?mail=a@b", "http://h?mail=a@b", "", ""},
        {"http://h#a@b", "http://h#a@b", "", ""},
        {"http://a@b@h/", "http://b@h/", "a", ""},
        {"http://" + longName + ":" + longName + "@h", "http://h", std::string(255, 'n'), std::string(255, 'n')},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        std::string user = "old", passwd = "old";
        EXPECT_EQ(TakeURLCredentials(c.url, user, passwd), c.stripped);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(passwd, c.passwd);
    }
}
