#include "text/spanish_reasons.h"

#include <cerrno>

namespace {

struct ReasonText {
    std::errc reason;
    const char* text;
};

// The wording of the C library's own Spanish messages.
constexpr ReasonText ReasonTexts[] = {
    {std::errc::permission_denied, "Permiso denegado"},
    {std::errc::operation_not_permitted, "Operación no permitida"},
    {std::errc::no_such_file_or_directory, "No existe el fichero o el directorio"},
    {std::errc::not_a_directory, "No es un directorio"},
    {std::errc::is_a_directory, "Es un directorio"},
    {std::errc::file_exists, "El fichero ya existe"},
    {std::errc::no_space_on_device, "No queda espacio en el dispositivo"},
    {std::errc::read_only_file_system, "Sistema de ficheros de sólo lectura"},
    {std::errc::filename_too_long, "Nombre de fichero demasiado largo"},
    {std::errc::too_many_symbolic_link_levels, "Demasiados niveles de enlaces simbólicos"},
    {std::errc::file_too_large, "Fichero demasiado grande"},
    {std::errc::io_error, "Error de entrada/salida"},
    {std::errc::device_or_resource_busy, "Dispositivo o recurso ocupado"},
    {std::errc::text_file_busy, "El fichero de texto está ocupado"},
    {std::errc::too_many_files_open, "Demasiados ficheros abiertos"},
    {std::errc::not_enough_memory, "No se pudo asignar memoria"},
    {std::errc::broken_pipe, "Tubería rota"},
    {std::errc::bad_file_descriptor, "Descriptor de fichero incorrecto"},
    {std::errc::invalid_argument, "Argumento inválido"},
    {std::errc::no_such_device_or_address, "No existe el dispositivo o la dirección"},
    {std::errc::cross_device_link, "Enlace cruzado entre dispositivos no permitido"},
    {std::errc::directory_not_empty, "El directorio no está vacío"},
#ifdef EDQUOT
    {static_cast<std::errc>(EDQUOT), "Se ha excedido la cuota de disco"},
#endif
};

struct ProblemText {
    FileProblem problem;
    const char* text;
};

constexpr ProblemText ProblemTexts[] = {
    {FileProblem::None, ""},
    {FileProblem::LinkToNothing, "el enlace no lleva a ningún fichero"},
    {FileProblem::LinkLoop, "los enlaces dan vueltas en un bucle"},
    {FileProblem::UnfollowableLink, "no se puede seguir el enlace"},
    {FileProblem::Folder, "es una carpeta"},
    {FileProblem::NotRegularFile, "no es un fichero regular"},
    {FileProblem::ReadOnly, "el fichero es de solo lectura"},
    {FileProblem::CannotCreate, "no se puede crear un fichero nuevo en la carpeta"},
    {FileProblem::CannotSetRights, "no se pueden dar sus permisos al fichero nuevo"},
    {FileProblem::CannotWrite, "no se puede escribir el fichero nuevo"},
    {FileProblem::CannotFlush, "no se puede pasar el fichero nuevo al disco"},
    {FileProblem::CannotClose, "no se puede cerrar el fichero nuevo"},
    {FileProblem::CannotReplace, "no se puede poner el fichero nuevo en lugar del antiguo"},
    {FileProblem::AlreadyWritten, "el fichero ya está escrito"},
    {FileProblem::ContentNotMade, "no se puede hacer su contenido"},
};

} // namespace

std::string SpanishReason(const std::error_code& cause) {
    // Windows' own error numbers map to the same portable reasons.
    const std::error_condition condition = cause.default_error_condition();
    if (condition.category() == std::generic_category()) {
        for (const ReasonText& known : ReasonTexts)
            if (condition.value() == static_cast<int>(known.reason))
                return known.text;
    }
    return cause.message();
}

std::string SpanishReason(FileProblem problem, const std::error_code& cause) {
    if (cause)
        return SpanishReason(cause);
    for (const ProblemText& known : ProblemTexts)
        if (known.problem == problem)
            return known.text;
    return {};
}
