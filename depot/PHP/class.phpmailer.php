<?php
// Builds a plain-text UTF-8 e-mail and sends it through PHP's mail() or, when a host is set, through SMTP
// (class.smtp.php). Addresses are checked and no header value may carry a line break.
declare(strict_types=1);

class QuizMailer
{
    public string $from = '';
    public string $fromName = '';
    public string $subject = '';
    public string $body = '';
    public string $smtpHost = '';
    public int $smtpPort = 25;
    public bool $smtpTls = false;
    public string $smtpUser = '';
    public string $smtpPassword = '';

    private array $to = [];
    private string $error = '';

    public static function validAddress(string $address): bool
    {
        return strlen($address) <= 254 && strpbrk($address, "\r\n<>,;\"") === false
            && filter_var($address, FILTER_VALIDATE_EMAIL) !== false;
    }

    public function addAddress(string $address): bool
    {
        if (!self::validAddress($address)) {
            $this->error = 'invalid address';
            return false;
        }
        $this->to[] = $address;
        return true;
    }

    public function getError(): string
    {
        return $this->error;
    }

    public function send(): bool
    {
        if (!$this->to || !self::validAddress($this->from)) {
            $this->error = 'missing sender or recipient';
            return false;
        }
        $headers = [
            'From: ' . $this->encodeHeader($this->fromName) . ' <' . $this->from . '>',
            'MIME-Version: 1.0',
            'Content-Type: text/plain; charset=utf-8',
            'Content-Transfer-Encoding: base64',
        ];
        $subject = $this->encodeHeader($this->subject);
        $body = chunk_split(base64_encode($this->body), 76, "\r\n");
        if ($this->smtpHost === '') {
            if (!@mail(implode(', ', $this->to), $subject, $body, implode("\r\n", $headers))) {
                $this->error = 'mail() failed';
                return false;
            }
            return true;
        }
        require_once __DIR__ . '/class.smtp.php';
        $domain = preg_replace('/^.*@/', '', $this->from);
        $message = implode("\r\n", array_merge($headers, [
            'To: ' . implode(', ', $this->to),
            'Subject: ' . $subject,
            'Date: ' . date('r'),
        ])) . "\r\n\r\n" . $body;
        $smtp = new QuizSmtp();
        $ok = $smtp->connect($this->smtpHost, $this->smtpPort)
            && $smtp->hello($domain)
            && (!$this->smtpTls || $smtp->startTls($domain))
            && ($this->smtpUser === '' || $smtp->login($this->smtpUser, $this->smtpPassword))
            && $smtp->send($this->from, $this->to, $message);
        if (!$ok) {
            $this->error = $smtp->getError();
        }
        $smtp->quit();
        return $ok;
    }

    // Encoded words keep any text, line breaks included, out of the header syntax.
    private function encodeHeader(string $text): string
    {
        $text = trim(str_replace(["\r", "\n"], ' ', $text));
        return $text === '' ? '' : '=?UTF-8?B?' . base64_encode($text) . '?=';
    }
}
