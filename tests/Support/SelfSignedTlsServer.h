#pragma once
// A loopback TLS server for tests of certificate checks: one thread accepts TLS connections with a
// certificate for 127.0.0.1 that no authority signed (made here, in memory) and records whether a
// handshake completed and whether any request bytes arrived. Every wait is bounded.
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

// A server that accepts one TLS connection with a self-signed certificate for 127.0.0.1 and
// records whether the handshake completed and whether any request bytes arrived.
class SelfSignedTlsServer
{
public:
    SelfSignedTlsServer()
    {
        m_Key = EVP_RSA_gen(2048);
        m_Certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(m_Certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_Certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(m_Certificate), 3600);
        X509_set_pubkey(m_Certificate, m_Key);
        X509_NAME* name = X509_get_subject_name(m_Certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(m_Certificate, name);
        X509_sign(m_Certificate, m_Key, EVP_sha256());

        m_Context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_Context, m_Certificate);
        SSL_CTX_use_PrivateKey(m_Context, m_Key);

        m_Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_Listener, 4);
        socklen_t length = sizeof(address);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }

    ~SelfSignedTlsServer()
    {
        m_Stop.store(true);
        m_Thread.join();
        close(m_Listener);
        SSL_CTX_free(m_Context);
        X509_free(m_Certificate);
        EVP_PKEY_free(m_Key);
    }

    std::string Base() const { return "https://127.0.0.1:" + std::to_string(m_Port); }
    std::string Url() const { return Base() + "/secret"; }

    std::atomic<bool> handshakeCompleted{false};
    std::atomic<bool> requestReceived{false};

private:
    void Serve()
    {
        while (!m_Stop.load())
        {
            pollfd entry {m_Listener, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            const int connection = accept(m_Listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            timeval timeout {5, 0};
            setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            SSL* ssl = SSL_new(m_Context);
            SSL_set_fd(ssl, connection);
            if (SSL_accept(ssl) == 1)
            {
                handshakeCompleted.store(true);
                char buffer[256];
                if (SSL_read(ssl, buffer, sizeof(buffer)) > 0)
                    requestReceived.store(true);
            }
            SSL_free(ssl);
            close(connection);
        }
    }

    EVP_PKEY* m_Key = nullptr;
    X509* m_Certificate = nullptr;
    SSL_CTX* m_Context = nullptr;
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};
