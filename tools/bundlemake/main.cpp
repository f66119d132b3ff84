// Makes, checks and serves asset bundles (the format is in docs/asset-bundles.md).
//
//   bundlemake pack <folder> <out.bundle>   every file directly in <folder> becomes an asset
//                                           named after the file without its extension: .png
//                                           files are sprites, any other file a text asset
//                                           holding the file's bytes exactly
//   bundlemake list <file.bundle>           opens a bundle and lists its assets
//   bundlemake serve <folder> [port]        development server on 127.0.0.1 (port 8080 by
//                                           default): the folder packed afresh on every request,
//                                           at /testAssetBundle/<folder name>
//
// The bundle takes the folder's name. Exit status 0 on success, 1 on a bad input, 2 on bad use.
#include "engine/core/ReadWholeFile.h"
#include "engine/net/AssetBundle.h"
#include "engine/net/AssetBundleWriter.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Making the path absolute first lets "." work: in /work/uievent it normalizes to
// "/work/uievent/", whose empty last part is dropped to give "uievent".
std::string FolderName(const fs::path& folder) {
    fs::path p = fs::absolute(folder).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();  // "bundles/uievent/"
    return p.filename().string();
}

/// The bundle of a folder, or nothing with the reason printed.
std::optional<std::string> Pack(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "bundlemake: %s is not a folder\n", folder.string().c_str());
        return std::nullopt;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified. Sorting gives the same folder the same asset order on each
    // run.
    std::sort(files.begin(), files.end());
    engine::AssetBundleWriter writer(FolderName(folder));
    std::vector<std::string> seen;
    for (const auto& file : files) {
        const std::string name = file.stem().string();
        // Assets are keyed by stem alone, so "cup.png" and "cup.txt" collide as "cup". Packing
        // stops rather than choosing one of them.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            std::fprintf(stderr, "bundlemake: two files give the asset name \"%s\"\n", name.c_str());
            return std::nullopt;
        }
        seen.push_back(name);
        auto bytes = engine::ReadWholeFile(file.string());
        if (!bytes) {
            std::fprintf(stderr, "bundlemake: cannot read %s\n", file.string().c_str());
            return std::nullopt;
        }
        // The comparison is case-sensitive: "cup.PNG" is packed as text.
        if (file.extension() == ".png") writer.AddSprite(name, *bytes);
        else writer.AddText(name, *bytes);
    }
    std::string bundle = writer.Bytes();
    std::string why;
    // The finished bytes are opened again before anyone gets them, so contents that the reader
    // refuses fail here and not in the game. The size test comes first and skips Open, which
    // leaves `why` empty; the message below uses that to tell the two causes apart.
    if (bundle.size() > engine::AssetBundle::kMaxBytes || !engine::AssetBundle::Open(bundle, &why)) {
        std::fprintf(stderr, "bundlemake: the packed bundle does not open: %s\n",
                     why.empty() ? "larger than the download limit" : why.c_str());
        return std::nullopt;
    }
    return bundle;
}

int List(const fs::path& file) {
    auto bytes = engine::ReadWholeFile(file.string());
    if (!bytes) {
        std::fprintf(stderr, "bundlemake: cannot read %s\n", file.string().c_str());
        return 1;
    }
    std::string why;
    auto bundle = engine::AssetBundle::Open(*bytes, &why);
    if (!bundle) {
        std::fprintf(stderr, "bundlemake: %s is not an asset bundle: %s\n", file.string().c_str(), why.c_str());
        return 1;
    }
    std::printf("bundle \"%s\"\n", bundle->name().c_str());
    // A sprite that does not load is listed as broken and counted, and the listing goes on. One
    // such asset is enough to make the exit status 1.
    int bad = 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        const std::string type = bundle->TypeOf(name);
        if (type == "text") {
            std::printf("  text   %-24s %zu bytes\n", name.c_str(), bundle->LoadTextAsset(name)->size());
        } else if (auto sprite = bundle->LoadSpriteAsset(name)) {
            std::printf("  sprite %-24s %dx%d\n", name.c_str(), sprite->texture()->width(), sprite->texture()->height());
        } else {
            std::printf("  broken %s\n", name.c_str());
            ++bad;
        }
    }
    return bad ? 1 : 0;
}

int Serve(const fs::path& folder, int port) {
    // A trial run whose bundle is thrown away: a bad folder ends the command at once instead of
    // answering each request with an error.
    if (!Pack(folder)) return 1;
    const std::string path = "/testAssetBundle/" + FolderName(folder);
    httplib::Server server;
    // Packs again for each request, so edits to the folder show up without a restart. If an edit
    // breaks the folder, Pack prints the reason, the client gets a 500 and the server keeps
    // running. The library calls handlers from its worker threads, so Pack must go on keeping its
    // state in local variables.
    server.Get(path, [folder](const httplib::Request&, httplib::Response& res) {
        if (auto bundle = Pack(folder)) {
            res.set_content(*bundle, "application/octet-stream");
        } else {
            res.status = 500;
        }
    });
    std::printf("serving %s at http://127.0.0.1:%d%s\n", folder.string().c_str(), port, path.c_str());
    // listen() blocks, and output to a pipe is buffered, so without the flush the address could
    // stay unseen while the server runs.
    std::fflush(stdout);
    if (!server.listen("127.0.0.1", port)) {
        std::fprintf(stderr, "bundlemake: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bundlemake pack <folder> <out.bundle>\n"
                 "       bundlemake list <file.bundle>\n"
                 "       bundlemake serve <folder> [port]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The program name is left out, so sizes count from the subcommand: "pack in out.bundle" is 3.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "pack") {
        auto bundle = Pack(args[1]);
        if (!bundle) return 1;
        // Opened only once packing has succeeded, because opening truncates: a failed pack leaves
        // an earlier bundle as it was.
        std::ofstream out(args[2], std::ios::binary);
        out << *bundle;
        // Also catches a file that could not be opened, since the stream has then been in a failed
        // state from the start.
        if (!out) {
            std::fprintf(stderr, "bundlemake: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == "serve") {
        int port = 8080;
        if (args.size() == 3) {
            // std::stoi throws both for text with no number and for a number too large for int;
            // either one counts as bad use.
            try {
                port = std::stoi(args[2]);
            } catch (const std::exception&) {
                return Usage();
            }
            // Port 0 is refused too: the system would then pick a port, and the address printed by
            // Serve would be wrong.
            if (port <= 0 || port > 65535) return Usage();
        }
        return Serve(args[1], port);
    }
    return Usage();
}
