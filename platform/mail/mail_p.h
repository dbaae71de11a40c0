// What the send and the receive half of the mail layer share: one way to set up a VMime connection.
#pragma once

#include "platform/mail/mail.h"

#include <vmime/vmime.hpp>

namespace kv::mail {

// The open incoming connection with the fetched messages.
struct Session::Store {
    vmime::shared_ptr<vmime::net::session> session;
    vmime::shared_ptr<vmime::net::store> store;
    vmime::shared_ptr<vmime::net::folder> folder;
    std::vector<vmime::shared_ptr<vmime::net::message>> messages; // parallel to m_inbox
    bool pop3 = false;
    QString incoming;
};

} // namespace kv::mail

namespace kv::mail::detail {

// The library's platform handler, set once.
void initLibrary();
std::string utf8(const QString& s);
// TLS (verified against the trusted roots), login, one SASL mechanism and the time limit.
void configure(const vmime::shared_ptr<vmime::net::service>& service, const ServerUrl& server,
               const QString& user, const QString& password, int timeoutMs);
vmime::shared_ptr<vmime::security::sasl::SASLAuthenticator> authenticator();
QString describe(const vmime::exception& e);

} // namespace kv::mail::detail
