<?php
// Online password check of a published quiz: answers whether a user id and password may take the quiz.
// Put the accounts below; a password may be given as typed or as a password_hash() value.
declare(strict_types=1);

const ZV_ANSWER_HEADERS = ['Cache-Control: no-store'];
require_once __DIR__ . '/zv_answer.php';

$ZV_ACCOUNTS = [
    // 'student1' => 'secret',
    // 'student2' => '$2y$10$...',
];

function zv_param(string $name): string
{
    $value = $_POST[$name] ?? $_GET[$name] ?? '';
    return is_string($value) ? $value : '';
}

$user = trim(zv_param('userid'));
$password = zv_param('password');
if ($user === '' || strlen($user) > 255 || strlen($password) > 255) {
    zv_answer(400, 'status=error&code=badrequest');
}

$granted = false;
foreach ($ZV_ACCOUNTS as $id => $stored) {
    if (!hash_equals((string) $id, $user)) {
        continue;
    }
    $stored = (string) $stored;
    $granted = password_get_info($stored)['algo'] !== null
        ? password_verify($password, $stored)
        : hash_equals($stored, $password);
    break;
}
if (!$granted) {
    // Slows down guessing.
    usleep(300000);
    zv_answer(403, 'status=error&code=denied');
}
zv_answer(200, 'status=ok');
