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
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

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
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        const poppler::image image = renderer.render_page(pdfPage.get(), m_pdfDpi, m_pdfDpi);
        if (!image.is_valid() || image.width() < 1 || image.height() < 1) {
            why = "no se puede dibujar la página del PDF";
            return false;
        }
        cv::Mat view(image.height(), image.width(), CV_8UC1, const_cast<char*>(image.const_data()),
                     static_cast<std::size_t>(image.bytes_per_row()));
        grey = view.clone();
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
