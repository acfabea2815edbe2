<?php
// E-mails a test-taker's result to the addresses the quiz names. Settings first; PROTOCOL.md describes the request.
// Like the results store it mails only results of quizzes the export deployed beside it, once per attempt, within
// the limits of settings.php (see zv_answer.php).
declare(strict_types=1);

// Sender of the messages: an address this server may send for; empty means quiz@ and this server's name.
$ZV_FROM = '';
$ZV_FROM_NAME = 'Quiz results';
// Results go only to these addresses (anything else is refused), so that the script cannot be used to send
// mail to strangers. The export fills in the quiz's own result addresses; while empty, every request is refused.
$ZV_ALLOWED_RECIPIENTS = [];
// Leave the host empty to send with PHP's mail(); otherwise the SMTP server to use.
$ZV_SMTP_HOST = '';
$ZV_SMTP_PORT = 587;
$ZV_SMTP_TLS = true;
$ZV_SMTP_USER = '';
$ZV_SMTP_PASSWORD = '';

// The quiz's pages may lie on another host; the answer carries only how the request went.
const ZV_ANSWER_HEADERS = ['Access-Control-Allow-Origin: *', 'Cache-Control: no-store'];
require_once __DIR__ . '/zv_answer.php';
require_once __DIR__ . '/class.phpmailer.php';

const ZV_MAX_RECIPIENTS = 10;

// A field of the result as the mail and the ids take it: empty when it is missing, and without the blanks
// an entity at either end stands for.
function zv_field(string $xml, string $name): string
{
    return trim(zv_element_text($xml, $name) ?? '');
}

// Cuts a UTF-8 text to at most that many characters without the mbstring extension.
function zv_cut(string $text, int $length): string
{
    return preg_match('/^.{0,' . $length . '}/us', $text, $m) ? $m[0] : substr($text, 0, $length);
}

if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
    zv_answer(405, 'status=error&code=badrequest');
}
$emails = $_POST['emails'] ?? '';
$result = $_POST['result'] ?? '';
if (!is_string($emails) || !is_string($result) || strpos($result, '<general') === false) {
    zv_answer(400, 'status=error&code=badrequest');
}
if (strlen($result) > ZV_MAX_RESULT) {
    zv_answer(413, 'status=error&code=toolarge');
}
$recipients = array_values(array_unique(array_filter(array_map('trim', preg_split('/[;,]/', $emails)), 'strlen')));
if (!$recipients || count($recipients) > ZV_MAX_RECIPIENTS) {
    zv_answer(400, 'status=error&code=badrequest');
}
foreach ($recipients as $address) {
    if (!QuizMailer::validAddress($address)) {
        zv_answer(400, 'status=error&code=badrequest');
    }
}
$allowed = array_map('strtolower', $ZV_ALLOWED_RECIPIENTS);
$mailer = new QuizMailer();
foreach ($recipients as $address) {
    if (!in_array(strtolower($address), $allowed, true)) {
        zv_answer(403, 'status=error&code=denied');
    }
    $mailer->addAddress($address);
}

// Only quizzes deployed here (the export puts "quiz-<quiz id>.php" beside this script).
$quizId = zv_field($result, 'quizid');
$session = zv_field($result, 'session');
zv_require_result_of_deployed_quiz($result, $quizId, $session);
$settings = zv_settings();
// Each attempt is mailed once, and counted against the limits as the store counts a result: a mark per attempt
// in a folder of the quiz, made under the quiz's lock before the mail goes and removed when it could not go.
$dir = zv_data_folder('mails-', true);
$books = $dir === null ? '' : $dir . '/' . $quizId;
$lock = ($dir === null || !zv_guard($books, true)) ? false : @fopen($books . '/.lock', 'c');
if ($lock === false || !flock($lock, LOCK_EX)) {
    zv_answer(500, 'status=error&code=storage');
}
$mark = $books . '/' . $session . '.sent';
if (is_file($mark)) {
    zv_answer(200, 'status=exists');
}
$refusal = zv_limits_refuse($books, $books . '/*.sent', $settings, $settings['max_mails_per_quiz'], null,
                            strlen($result), $count);
if ($refusal !== null) {
    zv_answer(200, 'status=error&code=' . $refusal);
}
// An empty mark: counted again from the marks when the counts are lost, the mails' bytes start again from 0.
if (@file_put_contents($mark, '') === false) {
    zv_answer(500, 'status=error&code=storage');
}
zv_count_result($books, $count);
flock($lock, LOCK_UN);
fclose($lock);

$title = zv_field($result, 'title');
$user = zv_field($result, 'user');
$lines = [
    'Quiz: ' . $title,
    'User: ' . ($user === '' ? 'Anonymous' : $user),
    'Status: ' . zv_field($result, 'status'),
    'Score: ' . zv_field($result, 'userscore') . ' %',
    'Points: ' . zv_field($result, 'userpoints') . ' of ' . zv_field($result, 'maxpoints')
        . ' (passing: ' . zv_field($result, 'passingpoints') . ')',
    'Time taken: ' . zv_field($result, 'timeelapsed'),
    'Date: ' . zv_field($result, 'timestamp'),
    '',
    'The full result follows; save it as a ".qresult" file to open it on the Reports page.',
    '',
    chunk_split(base64_encode($result), 76, "\r\n"),
];

if ($ZV_FROM === '') {
    $host = preg_replace('/^www\./i', '', (string) ($_SERVER['SERVER_NAME'] ?? ''));
    $ZV_FROM = QuizMailer::validAddress('quiz@' . $host) ? 'quiz@' . $host : 'quiz@localhost.localdomain';
}
$mailer->from = $ZV_FROM;
$mailer->fromName = $ZV_FROM_NAME;
$mailer->subject = 'Quiz result: ' . zv_cut($title, 100) . ' - ' . zv_cut($user, 60);
$mailer->body = implode("\r\n", $lines);
$mailer->smtpHost = $ZV_SMTP_HOST;
$mailer->smtpPort = $ZV_SMTP_PORT;
$mailer->smtpTls = $ZV_SMTP_TLS;
$mailer->smtpUser = $ZV_SMTP_USER;
$mailer->smtpPassword = $ZV_SMTP_PASSWORD;
if (!$mailer->send()) {
    // The attempt may be mailed again; what it took of the limits stays taken.
    @unlink($mark);
    zv_answer(500, 'status=error&code=mail');
}
zv_answer(200, 'status=ok');
