/*
 * Builds every text the command-line program shows a person: the program's help, each command's
 * help, the errors for a bad command line, bad settings or a refused account, the action words and
 * run summaries, the progress line, and the headings of the summary command. All help comes from
 * one static table of commands, looked up by name. Its usage strings feed both the help screens
 * and every error that ends with a "Uso:" line, so a command's usage is written once. Names are
 * wrapped in «» by quoted, and paths get native separators from native. The functions keep no
 * state beyond that table and two constant strings, and may be called in any order.
 */
#include "clitexts.h"

#include <QDir>
#include <QStringBuilder>

#include <cmath>

namespace clitexts {
namespace {

// One command's texts. The name is compared exactly, so looking up a command is case-sensitive.
struct CommandText {
    QString name;
    QString usage;     // after the command's name
    QString summary;   // a line for the program's help
    QString help;      // what it does, its options and examples
};

// What every run that changes or deletes files does; a deletion also takes
// --todos, a run by value --y, a change --escribir.
QString runNotes(bool deletes, bool byValue)
{
    return QStringLiteral(
    "Recorre los archivos en el orden de listar, con las mismas reglas que la ventana: antes de cambiar o\n"
    "eliminar un archivo guarda una copia en respaldo/AAAAMMDD-HHMMSS/ junto a velmora.ini (Respaldos=N),\n"
    "con su run.txt; escribe un archivo solo como lo probó (si el servidor lo guardó en el medio, lo prueba\n"
    "de nuevo) y deja para el final los que el servidor está guardando (Reposo).\n"
    "Cada archivo cambiado o eliminado va en una línea; con --json: {\"archivo\", \"seccion\", \"clave\",\n"
    "\"valor\", \"accion\"}. Al final, un resumen en la salida de errores.\n"
    "\n"
    "Opciones:\n"
    "  --prueba   solo dice qué archivos cambiaría o eliminaría: no toca nada, ni crea respaldo/\n")
        % (deletes ? QStringLiteral(
                         "  --todos    deja eliminar todos los archivos listados; sin él, una eliminación que se los\n"
                         "             llevaría a todos se rechaza antes de tocar nada (--prueba los lista y lo avisa)\n")
                   : QString())
        % (byValue ? furtherConditionHelp() : QString())
        % (byValue && !deletes ? writtenKeyHelp() : QString())
        % QStringLiteral(
    "\n"
    "Sale con 0 si cambió o eliminó algo, con 1 si nada cumple, con 2 si algún archivo no se pudo\n"
    "cambiar, eliminar o leer, o la línea está mal, y con 3 si se detuvo con Ctrl-C o porque quien\n"
    "leía la salida la cerró, como head (termina el archivo en curso; el run.txt dice \"detenida\").\n");
}

// The table behind the program help, each command's help, commandNames and usageLine. Its order is
// the order in which the program help and unknown-command errors list the commands.
const std::vector<CommandText>& commandTexts()
{
    // Built on the first call and kept for the rest of the program, so the pointers that
    // commandText returns stay valid. Texts joined with furtherConditionHelp and runNotes are
    // assembled once, at that first call.
    static const std::vector<CommandText> texts = {
        {QStringLiteral("listar"), QString(),
         QStringLiteral("los archivos de personajes, uno por línea"),
         QStringLiteral("Los archivos de personajes, uno por línea, en el orden en que los lista la ventana.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli listar\n"
                        "  velmora-cli listar --carpeta /srv/drevanth | wc -l\n")},
        {QStringLiteral("ver"), QStringLiteral("ARCHIVO"),
         QStringLiteral("el informe de un archivo: variable, valor, descripción"),
         QStringLiteral("El informe de un archivo de personaje, como lo muestra la ventana: una fila por línea del\n"
                        "archivo, con la variable, el valor y la descripción separados por tabulaciones.\n"
                        "Con --json: {\"variable\", \"valor\", \"descripcion\"}.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli ver Aldara.chr\n"
                        "  velmora-cli ver Aldara.chr --json\n")},
        {QStringLiteral("leer"), QStringLiteral("ARCHIVO SECCION CLAVE"),
         QStringLiteral("un valor de un archivo"),
         QStringLiteral("Un valor, como lo lee el programa: el de la primera línea de la clave en la primera\n"
                        "sección de ese nombre (sin importar mayúsculas en los nombres), sin comillas alrededor.\n"
                        "Si la sección o la clave no están, no escribe nada y sale con 1.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli leer Aldara.chr STATS GLD\n"
                        "  velmora-cli leer Aldara.chr INIT Desc --json\n")},
        {QStringLiteral("buscar"), QStringLiteral("[--todas] [--valores] [--y SECCION CLAVE CONDICION]... SECCION CLAVE CONDICION"),
         QStringLiteral("los archivos cuyo valor cumple la condición"),
         QStringLiteral("Los archivos en los que el valor de CLAVE en [SECCION] cumple la CONDICION, en el orden de\n"
                        "listar. SECCION y CLAVE son de las listas de velmora.ini, como en la ventana (sin importar\n"
                        "mayúsculas).\n"
                        "\n"
                        "CONDICION:\n"
                        "  >N   mayor que N          <N   menor que N\n"
                        "  >=N  mayor o igual a N    <=N  menor o igual a N\n"
                        "  =N   igual a N            !=N  distinto de N (también <>N)\n"
                        "  cualquier otro texto: el valor lo contiene (mayúsculas y acentos cuentan).\n"
                        "N es un solo número (espacios en cualquier lugar, signo, punto decimal, exponente E,\n"
                        "&H hexadecimal, &O octal); otra cosa, como 10.000.000, 1,5 o 5k, se rechaza y sale con 2.\n"
                        "\n"
                        "Opciones:\n"
                        "  --todas    prueba cada clave de la lista de la sección (el [TODO] de la ventana);\n"
                        "             entonces no se da CLAVE, y un archivo sale una vez por clave que cumple\n"
                        "  --valores  escribe también el valor (y la clave, con --todas), separados por tabulaciones\n")
             % furtherConditionHelp()
             % QStringLiteral(
                        "Con --json: {\"archivo\", \"seccion\", \"clave\"}, y \"valor\" con --valores.\n"
                        "Sale con 0 si algún archivo cumple, con 1 si ninguno.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli buscar STATS GLD '>10000000'\n"
                        "  velmora-cli buscar STATS GLD '>1000000' --y STATS ELV '<10'\n"
                        "  velmora-cli buscar STATS GLD '>10000000' --valores --carpeta /srv/drevanth\n"
                        "  velmora-cli buscar --todas FLAGS '=1'\n"
                        "  velmora-cli buscar INIT Desc 'Señora'\n")},
        {QStringLiteral("resumen"), QStringLiteral("[--top N] [--y SECCION CLAVE CONDICION]... SECCION CLAVE"),
         QStringLiteral("cómo se reparte el valor de una clave entre los archivos"),
         QStringLiteral("Cómo se reparte el valor de CLAVE en [SECCION] entre los archivos de personajes, en una sola\n"
                        "pasada: cuántos archivos tienen la clave y cuántos un número en ella; mínimo, máximo, media,\n"
                        "mediana y percentiles 90, 99 y 99,9; los N archivos de valor más alto y los N de valor más\n"
                        "bajo (a igual valor, en el orden de listar), y un histograma que cabe en 80 columnas.\n"
                        "De cada archivo cuenta el valor que lee el programa: el de la primera línea de la clave en la\n"
                        "primera sección de ese nombre. Es un número si se lee entero, como el de una condición (10,\n"
                        "-3, 2.5, 1E6, &HFF); otro valor (vacío, 57-1, rico) cuenta como «con la clave» pero no entra\n"
                        "en las cifras. Las cifras son exactas; un percentil es el valor de un archivo: el del puesto\n"
                        "p% de los números de menor a mayor, redondeado hacia arriba (la mediana de una cantidad par\n"
                        "es el menor de los dos del medio).\n"
                        "Las barras del histograma son lineales, de un ancho redondo (1, 2 o 5 por una potencia de\n"
                        "diez); si ningún valor es negativo y el máximo llega a 100 veces la mediana de los mayores\n"
                        "que cero, logarítmicas (de potencia de diez en potencia de diez, partidas en 2 y 5 si caben),\n"
                        "con una barra aparte para los ceros. Cada barra va desde su primer valor hasta antes del\n"
                        "segundo; la última incluye el segundo.\n"
                        "\n"
                        "Opciones:\n"
                        "  --top N    cuántos archivos en cada punta (10 si no se da; 0: ninguno)\n")
             % furtherConditionHelp()
             % QStringLiteral(
                        "Con --json, un solo objeto: {\"seccion\", \"clave\", \"leidos\", \"cumplen\", \"con_clave\",\n"
                        "\"numericos\", \"minimo\", \"maximo\", \"media\", \"mediana\", \"p90\", \"p99\", \"p99_9\" (null sin\n"
                        "números), \"escala\" (\"lineal\" o \"logaritmica\"), \"histograma\": [{\"desde\", \"hasta\",\n"
                        "\"archivos\"}], \"mas_altos\" y \"mas_bajos\": [{\"archivo\", \"valor\"}]}.\n"
                        "Los archivos que no se pudieron leer se nombran en la salida de errores. Sale con 0 si algún\n"
                        "valor es un número, con 1 si ninguno, con 2 si la línea está mal y con 3 si se detuvo con\n"
                        "Ctrl-C (escribe las cifras de los archivos leídos hasta entonces).\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli resumen STATS GLD\n"
                        "  velmora-cli resumen STATS GLD --top 20 --y STATS ELV '<10'\n"
                        "  velmora-cli resumen STATS ELV --json\n")},
        {QStringLiteral("buscar-nombre"), QStringLiteral("TEXTO"),
         QStringLiteral("los archivos con TEXTO en el nombre"),
         QStringLiteral("Los archivos con TEXTO en el nombre (extensión incluida, sin importar mayúsculas), como la\n"
                        "búsqueda por nombre de la ventana. Sale con 0 si alguno lo tiene, con 1 si ninguno.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli buscar-nombre ald\n"
                        "  velmora-cli buscar-nombre .chr --json\n")},
        {QStringLiteral("respaldos"), QString(),
         QStringLiteral("las corridas guardadas en respaldo/, con su resumen"),
         QStringLiteral("Las corridas guardadas en respaldo/, de la más vieja a la más nueva, con el resumen de su\n"
                        "run.txt separado por tabulaciones, bajo una línea con los nombres de las columnas: carpeta,\n"
                        "inicio, fin, resultado, archivos, comando, sección, clave, condición, valor nuevo, y la\n"
                        "sección y la clave escritas (un cambiar con --escribir) y las condiciones --y, separadas\n"
                        "por \"; \". Los valores cambiados de a uno (escribir, el editor de la ventana) van en una\n"
                        "corrida por día, AAAAMMDD-ediciones. Solo lee: no sigue enlaces.\n"
                        "Con --json: {\"carpeta\", \"inicio\", \"fin\", \"resultado\", \"archivos\", \"comando\",\n"
                        "\"seccion\", \"clave\", \"condicion\", \"valor_nuevo\", \"seccion_escrita\", \"clave_escrita\",\n"
                        "\"condiciones_y\"}.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli respaldos\n"
                        "  velmora-cli respaldos --json\n")},
        {QStringLiteral("cambiar"),
         QStringLiteral("[--prueba] [--y SECCION CLAVE CONDICION]... SECCION CLAVE CONDICION "
                        "(VALOR | --escribir SECCION CLAVE VALOR)"),
         QStringLiteral("escribe VALOR en CLAVE de los archivos que cumplen la condición"),
         QStringLiteral("Escribe VALOR como valor de CLAVE en [SECCION] de cada archivo en el que esa clave cumple la\n"
                        "CONDICION (como en buscar; no puede estar vacía). Solo cambia esa línea del archivo.\n")
             % runNotes(false, true)
             % QStringLiteral("\n"
                              "Ejemplos:\n"
                              "  velmora-cli cambiar STATS GLD '>10000000' 10000000 --prueba\n"
                              "  velmora-cli cambiar STATS GLD '>10000000' 10000000\n"
                              "  velmora-cli cambiar STATS ELV '<5' --escribir INVENTORY Obj1 57-1\n"
                              "  velmora-cli cambiar STATS GLD '>1000000' 0 --y STATS ELV '<10' --prueba\n"
                              "  velmora-cli cambiar FLAGS Muerto '=1' 0 --json --carpeta /srv/drevanth\n")},
        {QStringLiteral("eliminar"),
         QStringLiteral("[--prueba] [--todos] [--y SECCION CLAVE CONDICION]... SECCION CLAVE CONDICION"),
         QStringLiteral("elimina los archivos que cumplen la condición"),
         QStringLiteral("Elimina cada archivo en el que CLAVE en [SECCION] cumple la CONDICION (como en buscar; no\n"
                        "puede estar vacía).\n")
             % runNotes(true, true)
             % QStringLiteral("\n"
                              "Ejemplos:\n"
                              "  velmora-cli eliminar STATS ELV '<2' --prueba\n"
                              "  velmora-cli eliminar STATS ELV '<2' --y STATS EXP '=0'\n"
                              "  velmora-cli eliminar STATS ELV '<2'\n")},
        {QStringLiteral("eliminar-nombre"), QStringLiteral("[--prueba] [--todos] TEXTO"),
         QStringLiteral("elimina los archivos con TEXTO en el nombre"),
         QStringLiteral("Elimina los archivos con TEXTO en el nombre (como buscar-nombre; no puede estar vacío), como\n"
                        "\"y Eliminar\" de la ventana. Un archivo que no se puede eliminar se nombra y se sigue.\n")
             % runNotes(true, false)
             % QStringLiteral("\n"
                              "Ejemplos:\n"
                              "  velmora-cli eliminar-nombre prueba_ --prueba\n"
                              "  velmora-cli eliminar-nombre prueba_\n")},
        {QStringLiteral("escribir"), QStringLiteral("ARCHIVO SECCION CLAVE VALOR"),
         QStringLiteral("cambia un valor de un archivo"),
         QStringLiteral("Cambia un valor como el editor de la ventana: solo la primera línea de la clave en la primera\n"
                        "sección de ese nombre; no agrega secciones, claves ni archivos. El archivo se reemplaza de\n"
                        "una vez y conserva dueño, grupo y permisos; si el servidor lo guardó hace menos de Reposo\n"
                        "segundos, espera. Si la clave no está, no escribe nada. ARCHIVO es un nombre de la carpeta\n"
                        "de personajes, sin / ni \\. VALOR no puede tener saltos de línea ni caracteres fuera de\n"
                        "Windows-1252. Escribe el archivo y el número de la línea cambiada.\n"
                        "Antes guarda lo que tenía el archivo en respaldo/AAAAMMDD-ediciones/, una corrida por día\n"
                        "para todos los valores cambiados de a uno (también los del editor de la ventana); la\n"
                        "salida de errores la nombra. restaurar la deshace: cada archivo vuelve a como estaba antes\n"
                        "de su primer cambio del día. Si el archivo cambió por otro lado entre dos cambios del día,\n"
                        "el segundo va a una carpeta nueva del día (-2, -3...).\n"
                        "Con --json: {\"archivo\", \"seccion\", \"clave\", \"valor\", \"linea\"}.\n"
                        "Sale con 0 si lo escribió, con 2 si no.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli escribir Aldara.chr STATS GLD 5000\n"
                        "  velmora-cli escribir Aldara.chr INIT Desc 'Vive en el puerto' --json\n"
                        "  velmora-cli escribir Aldara.chr STATS EXP -- -1\n")},
        {QStringLiteral("restaurar"), QStringLiteral("[--forzar] [--prueba] CORRIDA"),
         QStringLiteral("vuelve a poner los archivos de una corrida"),
         QStringLiteral("Vuelve a poner los archivos de CORRIDA (una carpeta de respaldo/, como las lista\n"
                        "respaldos): un archivo cambiado vuelve a lo que tenía antes, uno eliminado vuelve a su lugar,\n"
                        "con sus bytes, dueño, grupo, permisos y hora. Solo los archivos que nombra su run.txt, y solo\n"
                        "si run.txt es de esta cuenta; nunca sigue un enlace.\n"
                        "No toca un archivo guardado después de la corrida, un eliminado que volvió a aparecer, ni uno\n"
                        "cuya línea de run.txt no dice qué escribió la corrida (corridas de antes); los nombra.\n"
                        "Nunca pone una copia incompleta. Lo que reemplaza queda en una corrida nueva («restaurar»),\n"
                        "así que una restauración también se puede deshacer.\n"
                        "\n"
                        "Opciones:\n"
                        "  --forzar   pone también los archivos cambiados o vueltos a crear después de la corrida\n"
                        "  --prueba   dice qué pondría, sin tocar nada\n"
                        "Escribe una línea por archivo: el nombre y lo hecho; al final, un resumen en la salida de\n"
                        "errores. Con --json: {\"archivo\", \"accion\", \"forzado\": true o false}. Sale con 0 si\n"
                        "volvieron todos, con 2 si alguno no.\n"
                        "Conviene detener el servidor antes, o puede volver a guardar esos personajes.\n"
                        "\n"
                        "Ejemplos:\n"
                        "  velmora-cli respaldos\n"
                        "  velmora-cli restaurar 20261213-045001 --prueba\n"
                        "  velmora-cli restaurar 20261213-045001\n"
                        "  velmora-cli restaurar 20261213-045001 --forzar --json\n")},
    };
    return texts;
}

// A linear search by exact name. It returns nullptr for an unknown command, which commandHelpText
// turns into an empty text and usageLine into a bare line.
const CommandText* commandText(const QString& command)
{
    for (const CommandText& text : commandTexts())
        if (text.name == command)
            return &text;
    return nullptr;
}

// Wraps a word in Spanish angle quotes so that an empty or spaced word stays visible in a message;
// an empty word shows as «».
QString quoted(const QString& text)
{
    return u'«' % text % u'»';
}

// Only the separators change. On Windows "/srv/x" becomes "\srv\x"; elsewhere the path is
// unchanged.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The options every command takes. It is appended both to the program help and to each command's
// help, so the two always show the same list.
const QString kCommon = QStringLiteral(
    "Opciones de todos los comandos (antes o después de los argumentos):\n"
    "  --carpeta DIR  la carpeta de velmora.ini; sin ella, la carpeta actual si tiene velmora.ini,\n"
    "                 y si no, la del programa (y lo dice en la salida de errores)\n"
    "  --cuenta CUENTA\n"
    "                 como root, obra con los permisos de esa cuenta (la del juego)\n"
    "  -v             dice en la salida de errores qué velmora.ini se usó\n"
    "  --json         un objeto JSON por línea\n"
    "  -h, --help     esta ayuda\n"
    "  --version      la versión del programa\n"
    "  --             lo que sigue son argumentos aunque empiecen con \"-\"\n");

}  // namespace

QString programHelp()
{
    // The width of the usage column. Summaries start two columns further in, after the two-space
    // indent, which is why a wrapped summary is indented by kColumn + 2 spaces.
    constexpr qsizetype kColumn = 36;
    QString commands;
    for (const CommandText& text : commandTexts()) {
        // trimmed drops the trailing space left by an empty usage, so "listar" is measured as six
        // characters, padded to 36, and its summary follows on the same line. A usage of 36
        // characters or more, such as buscar's, goes on its own line.
        const QString usage = QString(text.name % u' ' % text.usage).trimmed();
        // A usage too long for the column puts its summary on the next line.
        commands += QStringLiteral("  ")
            % (usage.size() < kColumn ? usage.leftJustified(kColumn) : usage % u'\n' % QString(kColumn + 2, u' '))
            % text.summary % u'\n';
    }
    // The program help reads in this order: summary line, usage, the command table, the shared
    // options, then the rules for output streams and exit status.
    return u"velmora-cli: " % programSummary()
        % QStringLiteral(".\n"
                         "\n"
                         "Uso: velmora-cli COMANDO [argumentos] [opciones]\n"
                         "\n"
                         "Comandos:\n")
        % commands
        % QStringLiteral("\n")
        % kCommon
        % QStringLiteral("\n"
                         "Cada resultado va en una línea de la salida estándar, en UTF-8; los mensajes, a la salida\n"
                         "de errores. Estado de salida: 0 hecho (en las búsquedas: algo cumple), 1 nada cumple,\n"
                         "2 un error, 3 detenido antes del final: con Ctrl-C, o porque quien leía la salida la\n"
                         "cerró (como head); una corrida termina el archivo en curso y su run.txt dice \"detenida\".\n"
                         "\n"
                         "Ejemplos:\n"
                         "  velmora-cli listar\n"
                         "  velmora-cli buscar STATS GLD '>10000000' --carpeta /srv/drevanth\n"
                         "  velmora-cli ver Aldara.chr --json\n"
                         "\n"
                         "La ayuda de un comando: velmora-cli COMANDO --help\n");
}

// Returns empty for an unknown command, so a caller can tell a known command by a non-empty
// result. Otherwise it returns the command's help, then a blank line (the help body already ends
// in a newline), then the options all commands share.
QString commandHelp(const QString& command)
{
    const QString text = commandHelpText(command);
    return text.isEmpty() ? QString() : text % u'\n' % kCommon;
}

// The same as commandHelp without the shared options: "Uso: " with the usage line, a blank line,
// then the help body. It is empty for an unknown name.
QString commandHelpText(const QString& command)
{
    const CommandText* text = commandText(command);
    if (!text)
        return {};
    return QStringLiteral("Uso: ") % usageLine(command) % QStringLiteral("\n\n") % text->help;
}

QString programSummary()
{
    return QStringLiteral("los archivos de personajes de Velmora desde la terminal");
}

// The names in table order, for messages such as unknownCommand that list every command.
QStringList commandNames()
{
    QStringList names;
    for (const CommandText& text : commandTexts())
        names.append(text.name);
    return names;
}

QString versionLine(const QString& version)
{
    return u"velmora-cli " % version % u'\n';
}

// Prefixes the program name to the command and its usage. An unknown command still gets a line
// made of the program name and the command. trimmed removes the space left after a command with no
// usage, as in "velmora-cli respaldos".
QString usageLine(const QString& command)
{
    const CommandText* text = commandText(command);
    return QString(QStringLiteral("velmora-cli ") % command % u' ' % (text ? text->usage : QString())).trimmed();
}

QString noCommand()
{
    return QStringLiteral("falta el comando. Los comandos y las opciones: velmora-cli --help");
}

QString unknownCommand(const QString& command, const QStringList& commands)
{
    // The command list is joined with commas in the order the caller passes it.
    return u"no hay un comando " % quoted(command) % u". Los comandos son: " % commands.join(QStringLiteral(", "))
        % u'.';
}

// For an option the parser does not know. It points to the program help, not to a command's.
QString unknownOption(const QString& option)
{
    return u"no hay una opción " % quoted(option) % QStringLiteral(". Las opciones: velmora-cli --help");
}

// The option is shown unquoted here, unlike in unknownOption, and the message ends with the
// command's full usage line.
QString optionNotOfCommand(const QString& option, const QString& command)
{
    return u"la opción " % option % u" no es del comando " % command % QStringLiteral(". Uso: ") % usageLine(command);
}

QString optionNeedsValue(const QString& option)
{
    // Only --cuenta is described as missing an account. Any other option passed here is described
    // as missing a folder.
    const QString what = option == u"--cuenta" ? QStringLiteral("la cuenta") : QStringLiteral("la carpeta");
    return u"falta " % what % u" después de " % option % u'.';
}

// For an option that may be given only once, shown as typed.
QString optionTwice(const QString& option)
{
    return u"la opción " % option % u" va una sola vez.";
}

// argument is the missing placeholder, such as CLAVE; the usage line after it shows where that
// word goes.
QString missingArgument(const QString& argument, const QString& command)
{
    return u"falta el argumento " % argument % QStringLiteral(". Uso: ") % usageLine(command);
}

// For a word beyond the usage. The word is quoted, so an empty extra argument still shows as «».
QString extraArgument(const QString& argument, const QString& command)
{
    return u"sobra " % quoted(argument) % QStringLiteral(". Uso: ") % usageLine(command);
}

QString usedSettings(const QString& path, FolderSource source)
{
    // Three sources. Any value other than Given or Current is described as the program's folder.
    const QString from = source == FolderSource::Given     ? QStringLiteral("la carpeta dada con --carpeta")
                         : source == FolderSource::Current ? QStringLiteral("la carpeta actual")
                                                           : QStringLiteral("la carpeta del programa");
    return u"se usa " % native(path) % u" (" % from % u").";
}

namespace {

// Says which setting named the acting account; several messages use it. It returns empty only for
// a NamedBy value outside the three cases.
QString namedBy(const settings::ActingAccount& account)
{
    switch (account.namedBy) {
    case settings::ActingAccount::NamedBy::Owner:
        return u"dueña de " % native(account.path);
    case settings::ActingAccount::NamedBy::Setting:
        return QStringLiteral("Cuenta= en velmora.ini");
    case settings::ActingAccount::NamedBy::CommandLine:
        return QStringLiteral("--cuenta");
    }
    return {};
}

// Appended to the refusals that end by asking for the game's account to be named: an unknown
// account found by ownership, two owning accounts, and no usable owner.
const QString kNameTheAccount = QStringLiteral(
    "Como root, velmora-cli no obra en lo que otra cuenta puede cambiar: nombrá la cuenta del juego con "
    "--cuenta CUENTA, o con Cuenta= en [VELMORA_INIT] de un velmora.ini que solo root pueda cambiar.");

}  // namespace

// account.account is the name or number acted as, and namedBy says where it came from.
QString actingAs(const settings::ActingAccount& account)
{
    return u"se obra como la cuenta " % quoted(account.account) % u" (" % namedBy(account) % u").";
}

// For a Cuenta= setting that is not obeyed because another account can change the settings file at
// settingsPath.
QString accountSettingIgnored(const QString& account, const QString& settingsPath)
{
    return u"no se obedece Cuenta=" % account % u": otra cuenta puede cambiar " % native(settingsPath) % u'.';
}

QString accountRefused(const settings::ActingAccount& account)
{
    switch (account.refusal) {
    case settings::ActingAccount::Refusal::UnknownAccount:
        // An account found from a file's owner is a number rather than a name, so it is described
        // as "la cuenta número" and followed by the advice to name one.
        if (account.namedBy == settings::ActingAccount::NamedBy::Owner)
            return u"la cuenta número " % account.account % u", " % namedBy(account)
                % u", no existe en este sistema. " % kNameTheAccount;
        return u"no existe la cuenta " % quoted(account.account) % u" que nombra " % namedBy(account) % u'.';
    // Names both paths and both owning accounts, so the reader sees which files disagree.
    case settings::ActingAccount::Refusal::TwoAccounts:
        return native(account.path) % u" es de la cuenta " % quoted(account.account) % u" y " % native(account.otherPath)
            % u" de la cuenta " % quoted(account.otherAccount) % u". " % kNameTheAccount;
    case settings::ActingAccount::Refusal::NoOwner:
        return u"otras cuentas pueden escribir en " % native(account.path) % u". " % kNameTheAccount;
    case settings::ActingAccount::Refusal::SwitchFailed:
        return u"no se pudo pasar a la cuenta " % quoted(account.account) % u" (" % namedBy(account) % u").";
    // None is not a refusal, so for it the function returns an empty string.
    case settings::ActingAccount::Refusal::None:
        break;
    }
    return {};
}

// current is the folder searched first; path is the velmora.ini used in its place.
QString settingsBesideProgram(const QString& current, const QString& path)
{
    return u"no hay velmora.ini en la carpeta actual (" % native(current) % u"): se usa " % native(path)
        % QStringLiteral(", el de la carpeta del programa (otra carpeta: --carpeta DIR).");
}

QString folderMissing(const QString& folder)
{
    return u"no existe la carpeta " % native(folder) % u'.';
}

QString noSettings(const QString& folder)
{
    return u"no hay velmora.ini en " % native(folder) % u'.';
}

// For the case where neither the current folder nor the program's folder holds velmora.ini; it
// asks for --carpeta.
QString noSettingsAnywhere(const QString& current, const QString& program)
{
    return u"no hay velmora.ini en la carpeta actual (" % native(current) % u") ni en la del programa ("
        % native(program) % QStringLiteral("). Indicá la carpeta con --carpeta DIR.");
}

QString settingsUnreadable(const QString& path, const QString& reason)
{
    return u"no se puede leer " % native(path) % u": " % reason % u'.';
}

// Describes the shape the section list must have: [CHRProto1], one section per line, [END].
QString badSectionList(const QString& path)
{
    return native(path)
        % QStringLiteral(" no tiene la lista de secciones ([CHRProto1], una sección por línea, [END]) "
                         "o la tiene vacía.");
}

QString unusableSettings(const QString& path, const QString& reason)
{
    return native(path) % QStringLiteral(": ") % reason % u'.';
}

// Mentions CHRPath because the character folder is taken from that setting.
QString characterFolderMissing(const QString& folder)
{
    return u"no existe la carpeta de personajes " % native(folder) % QStringLiteral(" (CHRPath en velmora.ini).");
}

// For a file argument that contains a slash or backslash, or is . or ..
QString notPlainName(const QString& name)
{
    return quoted(name)
        % QStringLiteral(" no es un nombre de archivo de la carpeta de personajes: no puede llevar / ni \\ "
                         "ni ser . o ..");
}

QString fileMissing(const QString& name)
{
    return u"no hay un archivo " % quoted(name) % QStringLiteral(" en la carpeta de personajes.");
}

QString fileUnreadable(const QString& name, const QString& reason)
{
    return u"no se puede leer " % quoted(name) % u": " % reason % u'.';
}

QString keyMissing(const QString& name, const QString& section, const QString& key)
{
    return quoted(name) % u" no tiene la clave " % quoted(key) % u" en [" % section % u"].";
}

// Lists the sections from the settings so the reader can choose one; they appear in the order
// passed.
QString unknownSection(const QString& section, const QStringList& sections)
{
    return u"la sección " % quoted(section) % QStringLiteral(" no está en la lista de velmora.ini. Las secciones: ")
        % sections.join(QStringLiteral(", ")) % u'.';
}

// Describes the shape a key list must have, naming the section twice: once in [CHRProto2] and once
// as its own block.
QString badKeyList(const QString& section)
{
    return u"la lista de claves de [" % section
        % QStringLiteral("] en velmora.ini está incompleta o vacía ([CHRProto2], [") % section
        % QStringLiteral("], una clave por línea, [END]).");
}

// Like unknownSection, but lists the keys of the section named.
QString unknownKey(const QString& key, const QString& section, const QStringList& keys)
{
    return u"la clave " % quoted(key) % u" no está en la lista de [" % section % QStringLiteral("]. Las claves: ")
        % keys.join(QStringLiteral(", ")) % u'.';
}

QString allKeysAsKey()
{
    return QStringLiteral("[TODO] no es una clave: para probar todas las claves de la sección usá --todas.");
}

QString noAllKeys(const QString& section)
{
    return u"la lista de claves de [" % section % QStringLiteral("] no empieza con [TODO]: no se pueden probar todas.");
}

// For a not-equal comparison given with no number; the example shows where the number goes.
QString bareNotEqual()
{
    return QStringLiteral("a la condición le falta el número: para «distinto de» escribí por ejemplo '!=0'.");
}

// comparison is the operator as given, and the example puts 100 after it: ">=" gives '>=100'.
QString comparisonWithoutNumber(const QString& condition, const QString& comparison)
{
    return u"a la condición " % quoted(condition) % u" le falta el número: escribí por ejemplo '" % comparison
        % QStringLiteral("100'.");
}

// One file takes the singular "el único archivo"; three files give "los 3 archivos". The command
// text leads the message, and bulk runs pass the full command from their run description.
QString deletesEveryFile(const QString& command, int files)
{
    const QString count = files == 1 ? QStringLiteral("el único archivo") : u"los " % QString::number(files) % u" archivos";
    return command % u" eliminaría " % count
        % QStringLiteral(" de la carpeta de personajes, todos los que hay: sin --todos no elimina nada.");
}

// takenFor is the value the condition would be read as. Showing both lets the reader see the part
// that would be dropped.
QString conditionNotWhole(const QString& condition, const QString& takenFor)
{
    return u"la condición " % quoted(condition) % u" no se lee entera: se tomaría como " % quoted(takenFor)
        % QStringLiteral(". Después de >, <, =, !=, >=, <= o <> va un solo número, sin puntos de miles, comas "
                         "ni letras: por ejemplo '>=10000000'.");
}

// Says that the command named works on one key and that --todas belongs to the search only.
QString oneKeyToChange(const QString& command)
{
    return command % QStringLiteral(" va sobre una sola clave: nombrá la CLAVE (--todas es solo para buscar).");
}

QString emptyCondition()
{
    return QStringLiteral("la condición está vacía: la cumpliría cada archivo con algún valor en la clave. "
                          "Escribí qué buscar.");
}

QString emptyNameText()
{
    return QStringLiteral("el texto está vacío: está en el nombre de todos los archivos. "
                          "Escribí parte del nombre de los archivos a eliminar.");
}

// One of the two checks runOnValues makes on a new value before any file is read. A line break
// would split the key's line in the file.
QString valueWithLineBreak()
{
    return QStringLiteral("el VALOR no puede tener saltos de línea: partiría la línea de la clave.");
}

// The other check: the value must encode to Windows-1252 without loss.
QString valueNotWindows1252()
{
    return QStringLiteral("el VALOR tiene caracteres que los archivos de personajes no pueden guardar "
                          "(se escriben en Windows-1252).");
}

// The action words of each file's line. LineSink also puts them in the "accion" field of JSON
// records, so changing them changes what scripts read.
QString changedAction()
{
    return QStringLiteral("cambiado");
}

QString alreadySetAction()
{
    return QStringLiteral("ya tenía el valor");
}

QString deletedAction()
{
    return QStringLiteral("eliminado");
}

// Used on a trial, where nothing changes; change picks the would-change wording over the
// would-delete wording.
QString wouldAction(bool change)
{
    return change ? QStringLiteral("se cambiaría") : QStringLiteral("se eliminaría");
}

// One file takes the singular; otherwise %1 becomes the count, so 3 gives "... guardar 3
// archivos...".
QString waitingForSaves(int files)
{
    return files == 1 ? QStringLiteral("esperando que el servidor termine de guardar 1 archivo...")
                      : QStringLiteral("esperando que el servidor termine de guardar %1 archivos...").arg(files);
}

// acted is the number of files changed or deleted, and total the number listed. A change with 4 of
// 120 gives "se cambiaron 4 de 120 archivos."; a trial uses the conditional and adds that nothing
// was touched.
QString runSummary(bool change, bool trial, int acted, int total)
{
    const QString of = QStringLiteral("%1 de %2 archivos").arg(acted).arg(total);
    if (trial)
        return (change ? QStringLiteral("prueba: se cambiarían ") : QStringLiteral("prueba: se eliminarían ")) % of
            % QStringLiteral("; no se tocó nada.");
    return (change ? QStringLiteral("se cambiaron ") : QStringLiteral("se eliminaron ")) % of % u'.';
}

// done and total come from the run's progress. This form is used when the stop came by request
// rather than from closed output.
QString stoppedAfter(int done, int total)
{
    return QStringLiteral("Detenida a pedido después de %1 de %2 archivos.").arg(done).arg(total);
}

// For a run stopped because the reader of standard output closed it.
QString stoppedOutputClosed(int done, int total)
{
    return QStringLiteral("Detenida después de %1 de %2 archivos: quien leía la salida la cerró (por ejemplo head).")
        .arg(done)
        .arg(total);
}

// failureLine is appended whole, after the colon.
QString endedOn(const QString& failureLine)
{
    return u"Se detuvo en un error: " % failureLine;
}

// States that nothing was changed or deleted after the character folder disappeared.
QString endedFolderGone(const QString& folder)
{
    return u"Se detuvo: ya no está la carpeta de los personajes " % native(folder)
        % QStringLiteral(" (se movió, se borró o se desmontó); desde entonces no se cambió ni se eliminó nada.");
}

// Unlike most texts here, the folder is not passed through native, so it is shown exactly as the
// caller gives it.
QString keptIn(const QString& folder)
{
    return u"Respaldo de la corrida: " % folder;
}

// The heading of the tab-separated backup listing: one name per column, thirteen in all, in the
// order the help of respaldos lists them.
QStringList backupColumns()
{
    return {QStringLiteral("carpeta"), QStringLiteral("inicio"), QStringLiteral("fin"), QStringLiteral("resultado"),
            QStringLiteral("archivos"), QStringLiteral("comando"), QStringLiteral("sección"), QStringLiteral("clave"),
            QStringLiteral("condición"), QStringLiteral("valor nuevo"), QStringLiteral("sección escrita"),
            QStringLiteral("clave escrita"), QStringLiteral("condiciones --y")};
}

// Used by the run listing, which never follows a link, whether for the runs folder or for a run's
// run.txt.
QString runsFolderLink(const QString& folder)
{
    return native(folder) % QStringLiteral(" es un enlace: no se sigue.");
}

QString runsFolderUnreadable(const QString& folder)
{
    return u"no se puede leer la carpeta " % native(folder) % u'.';
}

QString runRecordLink(const QString& run)
{
    return u"el run.txt de " % run % QStringLiteral(" es un enlace: no se leyó.");
}

QString runRecordUnreadable(const QString& run)
{
    return u"no se puede leer el run.txt de " % run % u'.';
}

// The text used for a run with no end recorded.
QString runNotEnded()
{
    return QStringLiteral("sin terminar");
}

namespace {

// Value is the fallback for anything other than Section or Key.
QString writtenName(Written what)
{
    return what == Written::Section ? QStringLiteral("la sección")
         : what == Written::Key     ? QStringLiteral("la clave")
                                    : QStringLiteral("el valor");
}

}  // namespace

// writtenName supplies the subject (section, key or value), and the text says nothing was written.
QString lineBreakIn(Written what)
{
    return writtenName(what) % QStringLiteral(" tiene un salto de línea: partiría la línea del archivo. No se escribió nada.");
}

// fromUcs4 with a length of 1 turns the single code point back into text for the quotes. The
// number is written after U+ with at least four uppercase hex digits: 0x3B1 gives "U+03B1",
// 0x1F600 gives "U+1F600".
QString noWindows1252Form(Written what, char32_t character)
{
    return writtenName(what) % u" tiene " % quoted(QString::fromUcs4(&character, 1)) % u" (U+"
        % QStringLiteral("%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper()
        % QStringLiteral("), que no existe en Windows-1252, la codificación de los archivos. No se escribió nada.");
}

QString notWritten(const QString& failureLine)
{
    return u"no se guardó el valor: " % failureLine;
}

// For the case where the value and its backup copy were saved but the run.txt line was not.
QString writtenNotNoted(const QString& failureLine)
{
    return u"se guardó el valor y su copia, pero no su línea en run.txt: " % failureLine;
}

// run is the name restaurar takes, so the text in parentheses can be used as a command to undo the
// day's edits.
QString editKeptIn(const QString& folder, const QString& run)
{
    return u"lo que tenía quedó en " % native(folder) % QStringLiteral(" (para deshacer las ediciones del día: "
                                                                      "velmora-cli restaurar ")
        % run % u").";
}

// Every NotARun value sets a reason, which is joined after the quoted run name.
QString notARun(const QString& run, NotARun why)
{
    QString reason;
    switch (why) {
    case NotARun::Name:
        reason = QStringLiteral("no tiene nombre de corrida (aaaammdd-hhmmss o aaaammdd-ediciones, como las lista "
                                "respaldos)");
        break;
    case NotARun::Folder:
        reason = QStringLiteral("no hay una carpeta así en respaldo/ (un enlace no se sigue)");
        break;
    case NotARun::RecordMissing:
        reason = QStringLiteral("no tiene un run.txt que sea un archivo");
        break;
    case NotARun::RecordNotOwn:
        reason = QStringLiteral("su run.txt no lo escribió esta cuenta");
        break;
    case NotARun::RecordUnreadable:
        reason = QStringLiteral("no se puede leer su run.txt");
        break;
    case NotARun::InUse:
        reason = QStringLiteral("una corrida o una restauración la está usando");
        break;
    }
    return quoted(run) % u" no es una corrida que se pueda restaurar: " % reason % u'.';
}

// AlreadyBack has no case of its own and reaches the return after the switch. trial picks the
// conditional wording over the past tense.
QString putBackAction(PutBack how, bool trial)
{
    switch (how) {
    case PutBack::Rewritten:
        return trial ? QStringLiteral("se reescribiría") : QStringLiteral("reescrito");
    case PutBack::Recreated:
        return trial ? QStringLiteral("se recrearía") : QStringLiteral("recreado");
    case PutBack::AlreadyBack:
        break;
    }
    return trial ? QStringLiteral("ya está") : QStringLiteral("ya estaba");
}

// ChangedSince, CannotTell and RecreatedSince each say that --forzar puts the file back anyway;
// Partial says such a copy is never put back. The reason follows the quoted name.
QString fileLeft(const QString& name, LeftAs why)
{
    QString reason;
    switch (why) {
    case LeftAs::ChangedSince:
        reason = QStringLiteral("cambió (o se eliminó) después de la corrida; --forzar lo pone igual");
        break;
    case LeftAs::CannotTell:
        reason = QStringLiteral("su línea de run.txt no dice qué escribió la corrida, así que no se sabe si cambió "
                                "después; --forzar lo pone igual");
        break;
    case LeftAs::RecreatedSince:
        reason = QStringLiteral("se eliminó en la corrida y hay otra vez un archivo con ese nombre; --forzar lo "
                                "reemplaza");
        break;
    case LeftAs::Partial:
        reason = QStringLiteral("su copia en la corrida está incompleta (no tiene el tamaño y la hora que anotó "
                                "run.txt, o quedó con nombre temporal): nunca se pone");
        break;
    case LeftAs::NoCopy:
        reason = QStringLiteral("la corrida no tiene una copia de él (o lo que hay no es un archivo)");
        break;
    case LeftAs::BadName:
        reason = QStringLiteral("el nombre llevaría fuera de la carpeta de personajes");
        break;
    case LeftAs::NotKept:
        reason = QStringLiteral("no se pudo guardar lo que tiene ahora en una corrida nueva");
        break;
    }
    return quoted(name) % u" no se puso: " % reason % u'.';
}

QString fileNotPutBack(const QString& failureLine)
{
    return u"no se pudo poner " % failureLine;
}

// For a restored file that could not be given its former owner and group, so it now belongs to the
// acting account.
QString ownersNotGiven(const QString& name)
{
    return quoted(name)
        % QStringLiteral(" volvió, pero esta cuenta no puede darle su dueño y grupo de antes: quedó de esta cuenta.");
}

QString timeNotGiven(const QString& name)
{
    return quoted(name) % QStringLiteral(" volvió, pero sin su hora de antes.");
}

// Like editKeptIn: run is the name restaurar takes to undo this restore.
QString replacedKeptIn(const QString& folder, const QString& run)
{
    return u"lo reemplazado quedó en " % native(folder) % QStringLiteral(" (para deshacer: velmora-cli restaurar ")
        % run % u").";
}

// back counts every file now as the run found it, including those already back; total adds the
// files left. Rewritten 2, recreated 0, alreadyBack 1 and left 1 give back 3, total 4, and
// "volvieron 3 de 4 archivos (2 reescritos, 1 ya estaba, 1 no se puso)."
QString restoreSummary(const RestoreCount& count, bool trial)
{
    const int back = count.rewritten + count.recreated + count.alreadyBack;
    const int total = back + count.left;
    QStringList parts;
    // Adds a part only for a non-zero count and uses the singular form for 1. When every count is
    // zero the summary has no parenthesis.
    const auto part = [&](int n, const QString& one, const QString& many) {
        if (n > 0)
            parts.append((n == 1 ? one : many).arg(n));
    };
    part(count.rewritten, trial ? QStringLiteral("%1 se reescribiría") : QStringLiteral("%1 reescrito"),
         trial ? QStringLiteral("%1 se reescribirían") : QStringLiteral("%1 reescritos"));
    part(count.recreated, trial ? QStringLiteral("%1 se recrearía") : QStringLiteral("%1 recreado"),
         trial ? QStringLiteral("%1 se recrearían") : QStringLiteral("%1 recreados"));
    part(count.alreadyBack, trial ? QStringLiteral("%1 ya está") : QStringLiteral("%1 ya estaba"),
         trial ? QStringLiteral("%1 ya están") : QStringLiteral("%1 ya estaban"));
    part(count.left, trial ? QStringLiteral("%1 no se pondría") : QStringLiteral("%1 no se puso"),
         trial ? QStringLiteral("%1 no se pondrían") : QStringLiteral("%1 no se pusieron"));
    const QString of = QStringLiteral("%1 de %2 archivos").arg(back).arg(total);
    const QString detail = parts.isEmpty() ? QString() : u" (" % parts.join(QStringLiteral(", ")) % u')';
    if (trial)
        return u"prueba: volverían " % of % detail % QStringLiteral("; no se tocó nada.");
    return u"volvieron " % of % detail % u'.';
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("sí") : QStringLiteral("no");
}

QString outputFailed()
{
    return QStringLiteral("no se pudo escribir toda la salida: lo escrito está incompleto.");
}

// Under a minute, the time left is shown in whole seconds rounded up; from a minute on, in minutes
// rounded up. So 42.3 gives "43 s", 59.5 gives "60 s" and 61 gives "2 min". The rate of files per
// second is rounded to the nearest whole number with qRound64.
QString progressLine(Activity activity, int done, int total, int matches, double filesPerSecond, double secondsLeft)
{
    const QString left = secondsLeft < 60 ? QStringLiteral("%1 s").arg(std::ceil(secondsLeft))
                                          : QStringLiteral("%1 min").arg(std::ceil(secondsLeft / 60));
    // Searching is the fallback: any activity not named here reads "Buscando", and LineSink picks
    // that activity for a trial run.
    const QString verb = activity == Activity::Changing      ? QStringLiteral("Cambiando")
                       : activity == Activity::Deleting    ? QStringLiteral("Eliminando")
                       : activity == Activity::Summarizing ? QStringLiteral("Resumiendo")
                                                           : QStringLiteral("Buscando");
    return QStringLiteral("%1 %2/%3 archivos, %4, %5 archivos/s, faltan %6")
        .arg(verb)
        .arg(done)
        .arg(total)
        .arg(matches == 1 ? QStringLiteral("1 coincidencia") : QStringLiteral("%1 coincidencias").arg(matches))
        .arg(qRound64(filesPerSecond))
        .arg(left);
}

// --y, --escribir and resumen.

QStringList furtherConditionWords()
{
    // The three words that follow --y, used in messages that name the words missing after it.
    return {QStringLiteral("SECCION"), QStringLiteral("CLAVE"), QStringLiteral("CONDICION")};
}

// The three words that follow --escribir.
QStringList writtenKeyWords()
{
    return {QStringLiteral("SECCION"), QStringLiteral("CLAVE"), QStringLiteral("VALOR")};
}

// words may hold one placeholder or more. One takes "falta" and more take "faltan", so {"VALOR"}
// after --escribir gives "falta VALOR después de --escribir."
QString optionNeedsWords(const QString& option, const QStringList& words)
{
    return (words.size() == 1 ? QStringLiteral("falta ") : QStringLiteral("faltan ")) % words.join(u' ')
        % u" después de " % option % u'.';
}

// Names the section and key of the --y whose condition is empty, since several --y may be given.
QString emptyFurtherCondition(const QString& section, const QString& key)
{
    return u"la condición de --y " % section % u' ' % key
        % QStringLiteral(" está vacía: la cumpliría cada archivo con algún valor en la clave. Escribí qué buscar.");
}

// given is quoted as typed, so an empty or spaced value stays visible.
QString badTop(const QString& given)
{
    return u"--top lleva un número entero de archivos, 0 o más: no " % quoted(given) % u'.';
}

// Used by the help of buscar and resumen directly, and of cambiar and eliminar through runNotes.
// Its lines are indented to match the options column of those texts.
QString furtherConditionHelp()
{
    return QStringLiteral(
        "  --y SECCION CLAVE CONDICION\n"
        "             una condición más, sobre otra clave (o la misma): el archivo tiene que cumplir\n"
        "             todas. Se puede repetir. SECCION y CLAVE son de las listas de velmora.ini, y\n"
        "             CONDICION sigue las reglas de la del comando; una que no se lee entera se\n"
        "             rechaza (sale con 2) antes de leer ningún archivo\n");
}

// Appears only in a change's help, through runNotes(false, true).
QString writtenKeyHelp()
{
    return QStringLiteral(
        "  --escribir SECCION CLAVE VALOR\n"
        "             escribe VALOR en otra clave que la probada (entonces no se da el VALOR de\n"
        "             siempre). SECCION y CLAVE son de las listas de velmora.ini. Si la clave no está\n"
        "             en la sección, la agrega al final de la sección; si el archivo no tiene la\n"
        "             sección, no la agrega: la corrida se detiene en ese archivo (--prueba también\n"
        "             lo dice). run.txt anota la clave escrita, y restaurar deshace la corrida como\n"
        "             cualquier otra\n");
}

// read counts the files read. counted is shown only when further is set, so without --y the line
// names only the files read: ("STATS", "GLD", 1, 0, false) gives "[STATS] GLD: 1 archivo leído."
QString summaryHead(const QString& section, const QString& key, int read, int counted, bool further)
{
    QString head = u'[' % section % u"] " % key % u": " % QString::number(read)
        % (read == 1 ? QStringLiteral(" archivo leído") : QStringLiteral(" archivos leídos"));
    if (further)
        head += u", " % QString::number(counted)
            % (counted == 1 ? QStringLiteral(" cumple las condiciones --y") : QStringLiteral(" cumplen las condiciones --y"));
    return head % u'.';
}

// The row labels of the summary figures; empty only for a value outside the enum.
QString summaryFigure(SummaryFigure figure)
{
    switch (figure) {
    case SummaryFigure::Held:
        return QStringLiteral("con la clave");
    case SummaryFigure::Numeric:
        return QStringLiteral("con un número");
    case SummaryFigure::Min:
        return QStringLiteral("mínimo");
    case SummaryFigure::Max:
        return QStringLiteral("máximo");
    case SummaryFigure::Mean:
        return QStringLiteral("media");
    case SummaryFigure::Median:
        return QStringLiteral("mediana");
    case SummaryFigure::P90:
        return QStringLiteral("percentil 90");
    case SummaryFigure::P99:
        return QStringLiteral("percentil 99");
    case SummaryFigure::P999:
        return QStringLiteral("percentil 99,9");
    }
    return {};
}

// A count of 1 takes the singular. A linear histogram names its bar width when width is non-empty;
// a logarithmic one never does.
QString histogramTitle(bool logarithmic, int bins, const QString& width)
{
    const QString count = bins == 1 ? QStringLiteral("1 barra") : QString::number(bins) % QStringLiteral(" barras");
    // Within 80 columns, whatever the width.
    if (logarithmic)
        return u"Histograma logarítmico, " % count % QStringLiteral(" (desde <= valor < hasta):");
    return u"Histograma lineal, " % count % (width.isEmpty() ? QString() : u" de " % width)
        % QStringLiteral(" (desde <= valor < hasta):");
}

// One file takes the singular; 10 gives "Los 10 más altos:". lowestTitle follows the same rule.
QString highestTitle(int files)
{
    return files == 1 ? QStringLiteral("El más alto:") : u"Los " % QString::number(files) % u" más altos:";
}

QString lowestTitle(int files)
{
    return files == 1 ? QStringLiteral("El más bajo:") : u"Los " % QString::number(files) % u" más bajos:";
}

// Unlike summaryHead, this message names the key first and then the section in brackets.
QString noNumbers(const QString& section, const QString& key)
{
    return u"ningún valor de " % key % u" en [" % section % QStringLiteral("] es un número: no hay cifras ni histograma.");
}

// done and total are the files read when the run stopped, and the message says the figures come
// only from those files.
QString summaryStopped(int done, int total)
{
    return QStringLiteral("Detenido a pedido después de %1 de %2 archivos: las cifras son de esos.").arg(done).arg(total);
}

}  // namespace clitexts
