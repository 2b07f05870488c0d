// HTTPS downloads check the server's certificate: a loopback TLS server with a certificate no
// authority signed (made here, in memory) is refused before any request reaches it.
#include "Runtime/Network/WWW.h"

#include "tests/Support/SelfSignedTlsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

TEST(WWWTlsTest, UntrustedCertificateIsRefused)
{
    SelfSignedTlsServer server;
    WWW* www = CreateWWW(server.Url().c_str(), nullptr, -1, {}, false, 0, 0);
    www->Retain();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!www->IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(www->IsDone());
    EXPECT_NE(www->GetError().find("certificate"), std::string::npos) << www->GetError();
    EXPECT_EQ(www->GetSize(), 0u);
    www->Release();
    EXPECT_FALSE(server.requestReceived.load());
}
