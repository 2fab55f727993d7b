/*
 * Answers app-scheme URIs from the embedded table. request_path turns the URI into a decoded path,
 * the table resolves that path to an asset, and decompress produces the body. Failures become
 * short plain-text answers: 400 for an unusable address, 404 when nothing resolves, and 500 when
 * decompression throws. HTML answers also carry the policy string given at construction.
 */
#include "scheme/asset_server.hpp"

#include <exception>

namespace norbela::scheme {

namespace {

platform::SchemeResponse text_answer(int status, std::string reason, std::string body) {
  platform::SchemeResponse response;
  response.status = status;
  response.reason = std::move(reason);
  response.media_type = "text/plain; charset=utf-8";
  response.body = std::move(body);
  return response;
}

}  // namespace

platform::SchemeResponse AssetServer::handle(std::string_view uri) {
  const auto path = request_path(uri);
  if (!path) return text_answer(400, "Bad Request", "Adresse invalide.");
  const auto* asset = table_.resolve(*path);
  if (!asset) return text_answer(404, "Not Found", "Fichier introuvable : " + *path);

  platform::SchemeResponse response;
  try {
    response.body = decompress(*asset);
  } catch (const std::exception& error) {
    return text_answer(500, "Internal Server Error", error.what());
  }
  response.media_type = std::string(asset->media_type);
  // Every asset is sent with no-cache, so WebKit revalidates it instead of reusing a stored copy.
  response.headers.emplace_back("Cache-Control", "no-cache");
  if (response.media_type.starts_with("text/html"))
    response.headers.emplace_back("Content-Security-Policy", csp_);
  return response;
}

}  // namespace norbela::scheme
