// A read-only connection to an ODBC data source (a DSN of the driver
// manager), the owner of the statements of its queries.
//
// Not thread-safe: one thread at a time may use a Connection and every
// Query on it; only Interrupt may be called from any other thread. Closing
// (or destroying) it releases the prepared statements of its queries; they
// prepare again on their next Open after a reconnect.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace odbc {

class Query;
namespace detail {
class LinkGuard;
}

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The data source name as configured in odbc.ini.
  std::string dataSource;
  // Connection parameters as "name=value" lines, names without regard to
  // case: "USER NAME" and "PASSWORD" are the login; "BLOBS TO CACHE" and
  // "BLOB SIZE" are accepted and have no effect (long values are always read
  // whole). Any other name is an error at Open.
  std::vector<std::string> params;
  // Bounds on waiting for the data source, zero for none; set before Open.
  // The login fails after `loginLimit` (as the driver counts it). A call
  // (a query's open or fetch) that hears nothing from the data source for
  // `silenceLimit` gives the connection up and raises odbc::Error with
  // SQLSTATE HYT01; the connection stays unusable until Close.
  std::chrono::seconds loginLimit{0};
  std::chrono::seconds silenceLimit{0};

  // Connects unless already connected, then asks the driver for read-only
  // access (drivers that do not support the request ignore it). Raises
  // odbc::Error naming the data source; the text never holds the password.
  void Open();
  // Releases the queries' statements and disconnects. Never raises.
  void Close() noexcept;
  bool Connected() const { return connection_ != nullptr; }

  // Any thread, while another uses the connection (not during Open or
  // Close): a call waiting on the data source ends at once, or the next one
  // does when none waits, raising odbc::Error with SQLSTATE HY008; the
  // connection stays unusable until Close. For stopping a run whose source
  // has stopped answering. Never blocks on the data source, never raises.
  void Interrupt() noexcept;

  // For the layer's own objects: the connection handle (raises odbc::Error
  // when not connected) and the queries to release on Close.
  void* Handle() const;
  void Register(Query* query);
  void Unregister(Query* query) noexcept;
  // The guard of the connection's link; null when not connected.
  detail::LinkGuard* Guard() const { return guard_.get(); }

 private:
  void* environment_ = nullptr;
  void* connection_ = nullptr;
  std::vector<Query*> queries_;
  std::mutex guardMutex_;  // guard_ against Interrupt from another thread
  std::unique_ptr<detail::LinkGuard> guard_;
};

}  // namespace odbc
