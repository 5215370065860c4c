#include "marking/scan_pages.h"

#include "bank/program_folder.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

namespace fs = std::filesystem;

namespace {

std::optional<ScanFileKind> sniffKind(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 8> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    const auto starts = [&](std::initializer_list<unsigned char> bytes) {
        return got >= bytes.size() && std::equal(bytes.begin(), bytes.end(), head.begin());
    };
    if (starts({'%', 'P', 'D', 'F', '-'}))
        return ScanFileKind::Pdf;
    if (starts({0xFF, 0xD8, 0xFF}))
        return ScanFileKind::Jpeg;
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return ScanFileKind::Png;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}))
        return ScanFileKind::Tiff;
    return std::nullopt;
}

void quietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged files are reported as a page that cannot be read, not as library noise.
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
    });
}

/// The pages of a scan file; 0 with `why` when none can be read, -1 for a review PDF.
int countPages(const fs::path& file, ScanFileKind kind, std::string& why) {
    if (kind == ScanFileKind::Pdf) {
        std::unique_ptr<poppler::document> document(
            poppler::document::load_from_file(file.string()));
        if (!document) {
            why = "no es un PDF que se pueda leer";
            return 0;
        }
        if (document->is_locked()) {
            why = "el PDF está protegido con contraseña";
            return 0;
        }
        if (document->info_key("Creator").to_latin1() == ReviewPdfCreator) {
            why = "es un PDF de revisión de quorvane-corrector, no un escaneo";
            return -1;
        }
        if (document->pages() < 1)
            why = "el PDF no tiene páginas";
        return std::max(0, document->pages());
    }
    if (kind == ScanFileKind::Tiff) {
        TIFF* tiff = TIFFOpen(file.string().c_str(), "r");
        if (!tiff) {
            why = "no es un TIFF que se pueda leer";
            return 0;
        }
        const int count = TIFFNumberOfDirectories(tiff);
        TIFFClose(tiff);
        if (count < 1)
            why = "el TIFF no tiene páginas";
        return std::max(0, count);
    }
    return 1;
}

bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

/// The width and height in a JPEG's frame header, without decoding it.
std::optional<std::pair<int, int>> jpegSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 2> start{};
    if (!in.read(reinterpret_cast<char*>(start.data()), 2) || start[0] != 0xFF || start[1] != 0xD8)
        return std::nullopt;
    while (in) {
        int byte = in.get();
        if (byte != 0xFF)
            return std::nullopt;
        int marker = in.get();
        while (marker == 0xFF)
            marker = in.get();
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        const int high = in.get(), low = in.get();
        if (!in)
            return std::nullopt;
        const int length = (high << 8) | low;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            std::array<unsigned char, 5> sof{};
            if (!in.read(reinterpret_cast<char*>(sof.data()), sof.size()))
                return std::nullopt;
            return std::pair<int, int>{(sof[3] << 8) | sof[4], (sof[1] << 8) | sof[2]};
        }
        if (length < 2)
            return std::nullopt;
        in.seekg(length - 2, std::ios::cur);
    }
    return std::nullopt;
}

void scaleDown(cv::Mat& grey, int maxSide) {
    const int side = std::max(grey.cols, grey.rows);
    if (side <= maxSide)
        return;
    const double factor = double(maxSide) / side;
    cv::Mat smaller;
    cv::resize(grey, smaller, cv::Size(), factor, factor, cv::INTER_AREA);
    grey = std::move(smaller);
}


/// The pixel sizes of a scanned PDF's 1-bit images, one a page in page order, when the file is
/// what a copier's 1-bit scan-to-PDF makes: as many image objects as pages, every one of them
/// 1-bit (an image mask or one bit a sample). Empty for any other PDF, and when a size cannot
/// be read from the plain dictionaries (image dictionaries are never compressed away).
/// Images are taken in the order the file holds them, which is page order in such files; a
/// page whose image is not the one guessed is seen when drawn (its pixels are not all black
/// and white) and is read as grey.
std::vector<cv::Size> oneBitPageImages(const fs::path& file, int pages) {
    std::ifstream in(file, std::ios::binary);
    if (!in || pages < 1)
        return {};
    constexpr std::size_t reach = 4096; // how far a dictionary spreads around its /Subtype
    constexpr std::size_t chunk = 4 << 20;
    const auto intAfter = [](std::string_view dict, std::string_view key) -> std::optional<int> {
        std::size_t at = dict.find(key);
        if (at == std::string_view::npos)
            return std::nullopt;
        at += key.size();
        // A name that only starts like the key (/Widths) is not it.
        if (at < dict.size() && std::isalnum(static_cast<unsigned char>(dict[at])))
            return std::nullopt;
        while (at < dict.size() && std::isspace(static_cast<unsigned char>(dict[at])))
            ++at;
        int value = 0, digits = 0;
        for (; at < dict.size() && std::isdigit(static_cast<unsigned char>(dict[at])) && digits < 7;
             ++at, ++digits)
            value = value * 10 + (dict[at] - '0');
        std::size_t next = at;
        while (next < dict.size() && std::isspace(static_cast<unsigned char>(dict[next])))
            ++next;
        // "12 0 R" is a reference to another object, not the value.
        const bool reference = next < dict.size() && std::isdigit(static_cast<unsigned char>(dict[next]));
        if (digits == 0 || digits == 7 || reference)
            return std::nullopt;
        return value;
    };
    std::vector<cv::Size> sizes;
    std::string buffer;
    std::size_t from = 0; // where in `buffer` the search goes on
    bool end = false;
    while (!end) {
        const std::size_t kept = buffer.size();
        buffer.resize(kept + chunk);
        in.read(buffer.data() + kept, static_cast<std::streamsize>(chunk));
        buffer.resize(kept + static_cast<std::size_t>(in.gcount()));
        end = !in;
        // A /Subtype this near the end is looked at with the next chunk, its dictionary whole.
        const std::size_t until = end ? buffer.size() : buffer.size() - std::min(buffer.size(), reach);
        for (std::size_t at = buffer.find("/Subtype", from); at != std::string::npos && at < until;
             at = buffer.find("/Subtype", at + 8)) {
            std::size_t name = at + 8;
            while (name < buffer.size() && std::isspace(static_cast<unsigned char>(buffer[name])))
                ++name;
            if (buffer.compare(name, 6, "/Image") != 0 ||
                (name + 6 < buffer.size() &&
                 std::isalnum(static_cast<unsigned char>(buffer[name + 6]))))
                continue;
            const std::size_t open = buffer.rfind("obj", at);
            const std::size_t close = buffer.find("stream", at);
            if (open == std::string::npos || close == std::string::npos || at - open > reach ||
                close - at > reach)
                return {};
            const std::string_view dict(buffer.data() + open, close - open);
            const std::optional<int> width = intAfter(dict, "/Width");
            const std::optional<int> height = intAfter(dict, "/Height");
            const std::optional<int> bits = intAfter(dict, "/BitsPerComponent");
            const bool mask = dict.find("/ImageMask true") != std::string_view::npos ||
                              dict.find("/ImageMask  true") != std::string_view::npos;
            if (!width || !height || (!mask && bits != 1) || int(sizes.size()) >= pages)
                return {};
            sizes.emplace_back(*width, *height);
        }
        const std::size_t drop = until > reach ? until - reach : 0;
        buffer.erase(0, drop);
        from = until - drop;
    }
    if (int(sizes.size()) != pages)
        return {};
    return sizes;
}

/// One scan of each PDF's images a process, shared by the loaders of all threads; a file
/// written again since (another size or time) is scanned again.
const std::vector<cv::Size>& oneBitPageImagesOnce(const fs::path& file, int pages) {
    using Key = std::tuple<fs::path, std::uintmax_t, fs::file_time_type::rep, int>;
    static std::mutex mutex;
    static std::map<Key, std::vector<cv::Size>> known;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    const fs::file_time_type written = fs::last_write_time(file, ec);
    const Key key{file, size, written.time_since_epoch().count(), pages};
    const std::lock_guard lock(mutex);
    const auto it = known.find(key);
    if (it != known.end())
        return it->second;
    return known.emplace(key, oneBitPageImages(file, pages)).first->second;
}

bool bilevel(const cv::Mat& grey) {
    cv::Mat between;
    cv::inRange(grey, 1, 254, between);
    return cv::countNonZero(between) == 0;
}

} // namespace

std::string ScanPage::label() const {
    std::string name = Utf8FromPath(file.filename());
    if (pageCount > 1)
        name += ":" + std::to_string(page + 1);
    return name;
}

ScanListing ListScanPages(std::span<const fs::path> inputs) {
    quietLibraries();
    ScanListing listing;
    std::set<fs::path> seen;
    const auto addFile = [&](const fs::path& file, bool named) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(file, ec);
        if (ec)
            canonical = file;
        const std::optional<ScanFileKind> kind = sniffKind(file);
        if (kind && !seen.insert(canonical).second)
            return;
        if (!kind) {
            if (named) {
                std::ifstream probe(file, std::ios::binary);
                listing.problems.push_back(
                    {file, probe ? "no es un PDF, JPEG, PNG ni TIFF" : "no se puede abrir"});
            }
            return;
        }
        std::string why;
        const int count = countPages(file, *kind, why);
        if (count <= 0) {
            if (named || count == 0)
                listing.problems.push_back({file, why});
            return;
        }
        for (int page = 0; page < count; ++page)
            listing.pages.push_back(ScanPage{file, *kind, page, count});
    };
    for (const fs::path& input : inputs) {
        std::error_code ec;
        const fs::file_status status = fs::status(input, ec);
        if (ec || !fs::exists(status)) {
            listing.problems.push_back({input, "no existe"});
            continue;
        }
        if (!fs::is_directory(status)) {
            if (!fs::is_regular_file(status))
                listing.problems.push_back({input, "no es un fichero"});
            else
                addFile(input, true);
            continue;
        }
        std::vector<fs::path> files;
        fs::recursive_directory_iterator it(input, fs::directory_options::skip_permission_denied,
                                            ec),
            end;
        if (ec) {
            listing.problems.push_back({input, "no se puede leer la carpeta"});
            continue;
        }
        for (; it != end; it.increment(ec)) {
            if (ec)
                break;
            if (isHidden(it->path())) {
                if (it->is_directory(ec))
                    it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(ec))
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            addFile(file, false);
    }
    return listing;
}

struct ScanPageLoader::OpenPdf {
    fs::path file;
    std::unique_ptr<poppler::document> document;
};

ScanPageLoader::ScanPageLoader(int pdfDpi, int maxSide) : m_pdfDpi(pdfDpi), m_maxSide(maxSide) {
    quietLibraries();
}

ScanPageLoader::~ScanPageLoader() = default;

bool ScanPageLoader::load(const ScanPage& page, cv::Mat& grey, std::string& why) {
    grey.release();
    if (page.kind == ScanFileKind::Pdf) {
        if (!m_pdf || m_pdf->file != page.file) {
            m_pdf.reset();
            std::unique_ptr<poppler::document> document(
                poppler::document::load_from_file(page.file.string()));
            if (!document || document->is_locked()) {
                why = "no se puede abrir el PDF";
                return false;
            }
            m_pdf = std::make_unique<OpenPdf>(OpenPdf{page.file, std::move(document)});
        }
        std::unique_ptr<poppler::page> pdfPage(m_pdf->document->create_page(page.page));
        if (!pdfPage) {
            why = "no se puede leer la página del PDF";
            return false;
        }
        const auto render = [&](double xres, double yres, bool smooth) {
            poppler::page_renderer renderer;
            renderer.set_image_format(poppler::image::format_gray8);
            renderer.set_render_hint(poppler::page_renderer::antialiasing, smooth);
            renderer.set_render_hint(poppler::page_renderer::text_antialiasing, smooth);
            const poppler::image image = renderer.render_page(pdfPage.get(), xres, yres);
            cv::Mat drawn;
            if (image.is_valid() && image.width() > 0 && image.height() > 0)
                drawn = cv::Mat(image.height(), image.width(), CV_8UC1,
                                const_cast<char*>(image.const_data()),
                                static_cast<std::size_t>(image.bytes_per_row()))
                            .clone();
            return drawn;
        };
        // A copier's 1-bit scan is drawn pixel for pixel, at the image's own resolution (a
        // little under, so that the page comes out exactly as many pixels wide and high):
        // drawn so, it stays black and white, and the reader can judge its ink by its shape.
        // At another scale the image would be blended into grey. Pages larger than reading
        // needs are drawn at the usual resolution, as a large 1-bit image file is scaled down.
        const std::vector<cv::Size>& oneBit = oneBitPageImagesOnce(page.file, page.pageCount);
        if (std::size_t(page.page) < oneBit.size()) {
            const cv::Size size = oneBit[std::size_t(page.page)];
            const poppler::rectf box = pdfPage->page_rect();
            const double xres = (size.width - 0.4) * 72 / box.width();
            const double yres = (size.height - 0.4) * 72 / box.height();
            const bool fits = std::max(size.width, size.height) <= m_maxSide &&
                              std::min(xres, yres) >= 0.5 * m_pdfDpi;
            if (fits && pdfPage->orientation() == poppler::page::portrait) {
                cv::Mat drawn = render(xres, yres, false);
                if (drawn.size() == size && bilevel(drawn)) {
                    grey = std::move(drawn);
                    return true;
                }
            }
        }
        grey = render(m_pdfDpi, m_pdfDpi, true);
        if (grey.empty()) {
            why = "no se puede dibujar la página del PDF";
            return false;
        }
        scaleDown(grey, m_maxSide);
        return true;
    }

    int flags = cv::IMREAD_GRAYSCALE;
    if (page.kind == ScanFileKind::Jpeg) {
        // Let the JPEG decoder skip detail that reading does not need: a 600 dpi page is
        // decoded at a quarter of its pixels, at no cost in precision for circles 4 mm wide.
        if (const auto size = jpegSize(page.file)) {
            const int side = std::max(size->first, size->second);
            if (side >= 4 * m_maxSide)
                flags = cv::IMREAD_REDUCED_GRAYSCALE_4;
            else if (side >= 2 * m_maxSide)
                flags = cv::IMREAD_REDUCED_GRAYSCALE_2;
        }
    }
    if (page.kind == ScanFileKind::Tiff && page.pageCount > 1) {
        std::vector<cv::Mat> pages;
        if (cv::imreadmulti(page.file.string(), pages, page.page, 1, cv::IMREAD_GRAYSCALE) &&
            !pages.empty())
            grey = std::move(pages.front());
    } else {
        grey = cv::imread(page.file.string(), flags);
    }
    if (grey.empty()) {
        why = "no se puede leer la imagen";
        return false;
    }
    if (grey.depth() != CV_8U) {
        cv::Mat eight;
        grey.convertTo(eight, CV_8U, grey.depth() == CV_16U ? 1.0 / 257 : 1.0);
        grey = std::move(eight);
    }
    scaleDown(grey, m_maxSide);
    return true;
}
