#pragma once

// Connections to a data source named by its three values, which need not be the
// configured one: the admin tool copies from one data source to another.

#include <memory>
#include <string>

#include "connection_setting.h"
#include "odbc.h"

namespace velmora::data {

// `text` with every occurrence of `secret`, as given or as the connection string
// encodes it, replaced by "***". A secret of fewer than four bytes is left alone:
// masking each of its letters would garble the text and tell them.
std::string WithoutSecret(std::string text, const std::string& secret);

// A fresh connection with ConnectionSetting(values, use). Throws DbError of category
// Connection, whatever state the driver reported, whose message never names the
// password.
std::shared_ptr<odbc::Connection> ConnectTo(const ConnectionValues& values,
                                            ConnectionUse use = ConnectionUse::Any);

}  // namespace velmora::data
